#pragma once

#include <cstdint>

class QLineEdit;

namespace ui {

// Reads an edit as a whole number in minValue..maxValue, as a dialog's data
// exchange does when it validates. The text is an optional sign and decimal
// digits, with blanks allowed around them. On failure a message box tells
// "请输入一个整数。" (not a number) or "请输入一个介于 min 和 max 之间的整数。"
// (out of range), the edit gets the focus with all its text selected, *value
// is left unchanged and the result is false: the command stops.
bool ReadIntInRange(QLineEdit* edit, int32_t minValue, int32_t maxValue, int32_t* value);

}  // namespace ui
