/*
 * Checks how ReadIntInRange reads a whole number from a line edit: a good value is stored
 * silently, a bad one leaves the target alone and shows one message. A hook records the box and
 * answers OK, so no test waits for a user. Each record must outlive its hook, which holds a
 * pointer to it, and is therefore declared first.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "data_exchange.h"
#include "message_box.h"

namespace {

struct ShownBox {
  QWidget* parent = nullptr;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString caption;
  QString text;
  int count = 0;
};

ui::MessageBoxHook Recorder(ShownBox* box) {
  // The new count is worked out from the old record before the assignment replaces it, so count
  // adds up while the other fields show the latest box.
  return [box](QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
               QMessageBox::StandardButtons) {
    *box = {parent, icon, caption, text, box->count + 1};
    return QMessageBox::Ok;
  };
}

}  // namespace

TEST(DataExchange, ReadIntInRangeAcceptsOrExplains) {
  const QString notInteger = QString::fromUtf8("请输入一个整数。");
  const QString outOfRange = QString::fromUtf8("请输入一个介于 0 和 100 之间的整数。");
  struct Case {
    const char* text;
    bool ok;
    int32_t value;    // when ok
    QString message;  // when not
  };
  // Spaces around a number are accepted, spaces inside are not. Digits too many for an integer get
  // the "not an integer" message, not the range one.
  const Case cases[] = {
      {"12a", false, 0, notInteger},
      {"-5", false, 0, outOfRange},
      {"101", false, 0, outOfRange},
      {"", false, 0, notInteger},
      {"1 2", false, 0, notInteger},
      {"99999999999999999999", false, 0, notInteger},
      {"0", true, 0, {}},
      {"100", true, 100, {}},
      {" 42 ", true, 42, {}},
      {"+7", true, 7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* edit = new QLineEdit(QString::fromUtf8(c.text), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(other);
    layout->addWidget(edit);
    window.show();
    // Focus starts on the other field, so finding it on the edit later proves that the failed read
    // moved it.
    other->setFocus();

    ShownBox box;
    ui::ScopedMessageBoxHook hook(Recorder(&box));
    // A value outside 0 to 100 that no accepted text can give, so an unwanted write is seen.
    int32_t value = -999;
    EXPECT_EQ(ui::ReadIntInRange(edit, 0, 100, &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(box.count, 0);
      EXPECT_EQ(window.focusWidget(), other);
    } else {
      EXPECT_EQ(value, -999);
      ASSERT_EQ(box.count, 1);
      EXPECT_EQ(box.text, c.message);
      EXPECT_EQ(box.caption, QString::fromUtf8("Quorvane"));
      EXPECT_EQ(box.icon, QMessageBox::Information);
      EXPECT_EQ(box.parent, &window);
      EXPECT_EQ(window.focusWidget(), edit);
      // The whole text is selected, so typing replaces the rejected entry.
      EXPECT_EQ(edit->selectedText(), edit->text());
    }
  }
}

TEST(DataExchange, RangeMessageNamesTheRange) {
  QLineEdit edit(QString::fromUtf8("-1"));
  ShownBox box;
  ui::ScopedMessageBoxHook hook(Recorder(&box));
  int32_t value = 0;
  // The upper limit is the largest int32_t: it must appear in the message without digit grouping
  // and still be accepted as a value.
  EXPECT_FALSE(ui::ReadIntInRange(&edit, 0, 2147483647, &value));
  EXPECT_EQ(box.text, QString::fromUtf8("请输入一个介于 0 和 2147483647 之间的整数。"));
  edit.setText(QString::fromUtf8("2147483647"));
  EXPECT_TRUE(ui::ReadIntInRange(&edit, 0, 2147483647, &value));
  EXPECT_EQ(value, 2147483647);
}
