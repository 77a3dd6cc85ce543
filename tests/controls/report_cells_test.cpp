#include <gtest/gtest.h>

#include <QCollator>

#include "report_cells.h"

using report::CellOrder;
using report::CompareCells;

namespace {

QCollator ChineseCollator() { return QCollator(QLocale(QLocale::Chinese, QLocale::China)); }

TEST(FormatByteCount, ShowsBytesUpTo1024ThenWholeKilobytes) {
  struct Case {
    const char* raw;
    const char* shown;
  };
  const Case cases[] = {
      {"0", "0 字节"},
      {"", "0 字节"},  // the empty text counts as a number
      {"900", "900 字节"},
      {"1024", "1024 字节"},
      {"1025", "1KB"},
      {"2047", "1KB"},
      {"2048", "2KB"},
      {"1048576", "1024KB"},
      {"5000000000", "4882812KB"},                        // beyond 32 bits
      {"99999999999999999999999", "9007199254740991KB"},  // saturates
      {"007", "7 字节"},
      {"12a", "12a"},
      {"-5", "-5"},
      {" 5", " 5"},
      {"03/15/2006", "03/15/2006"},
      {"JPEG 图像", "JPEG 图像"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(report::FormatByteCount(QString::fromUtf8(c.raw)), QString::fromUtf8(c.shown))
        << c.raw;
}

struct CompareCase {
  CellOrder order;
  const char* a;
  const char* b;
  int expected;  // CompareCells(a, b); (b, a) must give the opposite
};

TEST(CompareCells, OrdersEachKindOfText) {
  const CompareCase cases[] = {
      // image sizes by area, whatever the texts
      {CellOrder::ImageSize, "800x600", "1024x768", -1},
      {CellOrder::ImageSize, "10X10", "100x1", 0},
      {CellOrder::ImageSize, "x100", "0x0", 0},  // "x" first: area 0
      {CellOrder::ImageSize, "640", "0x0", 0},   // no "x": area 0
      {CellOrder::ImageSize, "1x1", "x100", 1},
      {CellOrder::ImageSize, "65535x65535", "1x1", 1},  // no 32-bit overflow
      // numbers by value
      {CellOrder::General, "900", "1025", -1},
      {CellOrder::General, "10", "9", 1},
      {CellOrder::General, "007", "7", 0},
      {CellOrder::General, "", "0", 0},
      // dates by year, then month, then day
      {CellOrder::General, "12/31/2005", "01/01/2006", -1},
      {CellOrder::General, "03/15/2006", "03/02/2006", 1},
      {CellOrder::General, "02/28/2006", "03/01/2006", -1},
      {CellOrder::General, "03/15/2006", "03/15/2006", 0},
      // other texts in the UI language's order
      {CellOrder::General, "apple", "Banana", -1},
      {CellOrder::General, "李", "张", -1},
      {CellOrder::General, "PNG 图像", "PNG 图像", 0},
      // mixed kinds rank numbers, then dates, then other texts, either way round
      {CellOrder::General, "5000", "03/15/2006", -1},
      {CellOrder::General, "03/15/2006", "未知", -1},
      {CellOrder::General, "12345", "apple", -1},
      {CellOrder::General, "3/15/2006", "03/15/2006", 1},  // not a date: a text
  };
  const QCollator collator = ChineseCollator();
  for (const CompareCase& c : cases) {
    const QString a = QString::fromUtf8(c.a);
    const QString b = QString::fromUtf8(c.b);
    EXPECT_EQ(CompareCells(c.order, a, b, collator), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareCells(c.order, b, a, collator), -c.expected) << c.b << " vs " << c.a;
  }
}

// A sort is only well defined when the comparison is a strict weak order:
// antisymmetric and transitive over every mix of kinds a column may hold.
TEST(CompareCells, IsAConsistentOrderOverMixedTexts) {
  const QStringList texts = {
      "未知",    "03/15/2006", "01/02/2010", "12/01/2009", "05/xx", "900",  "1025",    "",  "0x0",
      "800x600", "x5",         "12/01/2009", "abc",        "ABC",   "Zeta", "640x480", "7",
  };
  const QCollator collator = ChineseCollator();
  for (const CellOrder order : {CellOrder::ImageSize, CellOrder::General}) {
    auto cmp = [&](const QString& a, const QString& b) {
      return CompareCells(order, a, b, collator);
    };
    for (const QString& a : texts) {
      EXPECT_EQ(cmp(a, a), 0) << a.toStdString();
      for (const QString& b : texts) {
        ASSERT_EQ(cmp(a, b), -cmp(b, a)) << a.toStdString() << " / " << b.toStdString();
        for (const QString& c : texts) {
          if (cmp(a, b) <= 0 && cmp(b, c) <= 0) {
            ASSERT_LE(cmp(a, c), 0)
                << a.toStdString() << " <= " << b.toStdString() << " <= " << c.toStdString();
          }
        }
      }
    }
  }
}

}  // namespace
