/*
 * Answers a popup menu from a timer, since the code that opens the menu may not return until it
 * closes.
 */
#include "popup_chooser.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

PopupChooser::PopupChooser(int commandId) : m_commandId(commandId) {
  // Fires once an event loop runs, such as the menu's own; this object must still exist then.
  QTimer::singleShot(0, [this] { Answer(); });
}

void PopupChooser::Answer() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return;
  QAction* chosen = nullptr;
  for (QAction* action : menu->actions()) {
    m_texts.append(action->text());
    if (m_commandId != 0 && action->data().toInt() == m_commandId) chosen = action;
  }
  if (chosen) {
    menu->setActiveAction(chosen);
    QTest::keyClick(menu, Qt::Key_Return);  // as the user chooses it
  } else {
    menu->close();
  }
}
