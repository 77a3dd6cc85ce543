/*
 * Funnels the program's message boxes through Show, which hands the question to an installed hook
 * and runs a modal QMessageBox only when there is none.
 */
#include "message_box.h"

#include <utility>

namespace ui {

namespace {

MessageBoxHook& CurrentHook() {
  // Returned by reference, so SetMessageBoxHook replaces the very object that Show tests.
  static MessageBoxHook hook;
  return hook;
}

QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                 QMessageBox::StandardButtons buttons,
                                 Qt::TextInteractionFlags textFlags = Qt::NoTextInteraction) {
  const QString caption = QStringLiteral("Quorvane");
  // An empty std::function tests false and falls through to the real box. The hook is not told of
  // textFlags.
  if (const MessageBoxHook& hook = CurrentHook()) return hook(parent, icon, caption, text, buttons);
  QMessageBox box(icon, caption, text, buttons, parent);
  if (textFlags != Qt::NoTextInteraction) box.setTextInteractionFlags(textFlags);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  return std::exchange(CurrentHook(), std::move(hook));
}

void ShowMessage(QWidget* parent, const QString& text) {
  Show(parent, QMessageBox::Information, text, QMessageBox::Ok);
}

void ShowCopyableMessage(QWidget* parent, const QString& text) {
  Show(parent, QMessageBox::Information, text, QMessageBox::Ok,
       Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// Anything but Yes counts as a refusal, including Escape, which Qt maps to No here.
bool AskYesNo(QWidget* parent, const QString& text) {
  return Show(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

}  // namespace ui
