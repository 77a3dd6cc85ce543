#pragma once

#include <QDialog>

class SettingsStore;
class QLineEdit;

// The slideshow delay dialog (template 152): the delay in seconds, 0 to 100,
// in an edit stepped by an up-down control. OK stores it as
// "bSildeShowDelay"; a delay that is not a whole number in range is refused
// with the data exchange's message and the dialog stays open. Cancel stores
// nothing.
class CSlideShowDelayDialog : public QDialog {
 public:
  explicit CSlideShowDelayDialog(SettingsStore& store, QWidget* parent = nullptr);

  int Delay() const { return m_nDelay; }
  QLineEdit* DelayEdit() const { return m_pDelay; }

  void accept() override;

 private:
  SettingsStore& m_store;
  int m_nDelay = 0;
  QLineEdit* m_pDelay;
};
