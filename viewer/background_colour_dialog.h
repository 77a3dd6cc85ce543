#pragma once

#include <QDialog>

#include "colour_ref.h"

class CColourPicker;
class SettingsStore;

// The viewer's background colour dialog: "背景颜色:" and one colour picker,
// "确定" and "取消".
class CBackgroundColourDialog : public QDialog {
 public:
  explicit CBackgroundColourDialog(QWidget* parent = nullptr);

  CColourPicker& Picker() const { return *m_picker; }

 private:
  CColourPicker* m_picker = nullptr;
};

// Runs the dialog modally over the parent, starting from `colour`. On "确定"
// sets `colour` to the choice ("自动" gives black, the viewer's own
// background), stores its red, green and blue ("iRed",
// "iGreen", "iBlue") and returns true; otherwise changes nothing and returns
// false. UI thread only.
bool ChooseBackgroundColour(QWidget* parent, SettingsStore& store, ColorRef& colour);

// The stored background colour (black when nothing is stored), each
// component taken modulo 256.
ColorRef ReadBackgroundColour(const SettingsStore& store);
