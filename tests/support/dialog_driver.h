#pragma once

// Helpers for tests that drive dialogs offscreen: the message boxes a
// command shows, recorded instead of shown, and the answer to a modal
// dialog that a command runs with exec(). Widgets test suites only.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>

#include "message_box.h"

// Records the text of every message box while it lives; each box is
// answered with its first button (OK, or Yes).
class RecordedMessages {
 public:
  RecordedMessages()
      : m_hook([this](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text,
                      QMessageBox::StandardButtons buttons) {
          m_captions.push_back(caption);
          m_texts.push_back(text);
          return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        }) {}

  const std::vector<QString>& Texts() const { return m_texts; }
  const std::vector<QString>& Captions() const { return m_captions; }
  void Clear() {
    m_texts.clear();
    m_captions.clear();
  }

 private:
  std::vector<QString> m_texts;
  std::vector<QString> m_captions;
  ui::ScopedMessageBoxHook m_hook;
};

// Once a modal dialog of type T is shown, calls answer with it; the answer
// must close it. Waits on the event loop, so call it just before the
// command that runs the dialog. A different dialog, or none within a few
// thousand turns of the loop, is a test failure and is closed.
template <class T>
void AnswerNextModal(std::function<void(T&)> answer, int turnsLeft = 5000) {
  QTimer::singleShot(0, [answer = std::move(answer), turnsLeft] {
    QWidget* modal = QApplication::activeModalWidget();
    if (T* dialog = dynamic_cast<T*>(modal)) {
      answer(*dialog);
      return;
    }
    if (turnsLeft > 0) {
      AnswerNextModal<T>(answer, turnsLeft - 1);
      return;
    }
    ADD_FAILURE() << "the expected dialog was not shown";
    if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
  });
}
