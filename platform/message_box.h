#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

class QWidget;

// Message boxes of the program: caption "Quorvane". Every box goes through
// one replaceable hook so tests can answer without a modal loop. UI thread
// only; the hook is shared state of that thread.
namespace ui {

// Shows a box and returns the button pressed.
using MessageBoxHook = std::function<QMessageBox::StandardButton(
    QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
    QMessageBox::StandardButtons buttons)>;

// Replaces the hook; an empty hook restores real message boxes. Returns the
// previous hook.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// An information box with an OK button.
void ShowMessage(QWidget* parent, const QString& text);

// An information box whose text the user can select and copy (an address
// to paste elsewhere, say).
void ShowCopyableMessage(QWidget* parent, const QString& text);

// A question with Yes and No; true for Yes.
bool AskYesNo(QWidget* parent, const QString& text);

// Installs a hook for the life of the object (tests).
class ScopedMessageBoxHook {
 public:
  explicit ScopedMessageBoxHook(MessageBoxHook hook)
      : m_previous(SetMessageBoxHook(std::move(hook))) {}
  ~ScopedMessageBoxHook() { SetMessageBoxHook(std::move(m_previous)); }
  ScopedMessageBoxHook(const ScopedMessageBoxHook&) = delete;
  ScopedMessageBoxHook& operator=(const ScopedMessageBoxHook&) = delete;

 private:
  MessageBoxHook m_previous;
};

}  // namespace ui
