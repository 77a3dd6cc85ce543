/*
 * Reads an integer from a line edit. Bad input brings a message, then focus and selection return
 * to the field, and *value stays untouched.
 */
#include "data_exchange.h"

#include <QLineEdit>

#include "message_box.h"

namespace ui {

namespace {

void Refuse(QLineEdit* edit, const QString& message) {
  ShowMessage(edit->window(), message);
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
}

}  // namespace

bool ReadIntInRange(QLineEdit* edit, int32_t minValue, int32_t maxValue, int32_t* value) {
  bool ok = false;
  // Parsed as 64 bits so that 3000000000 reaches the range check instead of failing as no integer.
  const qlonglong number = edit->text().trimmed().toLongLong(&ok, 10);
  if (!ok) {
    Refuse(edit, QStringLiteral("请输入一个整数。"));
    return false;
  }
  if (number < minValue || number > maxValue) {
    Refuse(edit,
           QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(minValue).arg(maxValue));
    return false;
  }
  *value = static_cast<int32_t>(number);
  return true;
}

}  // namespace ui
