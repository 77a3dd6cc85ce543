/*
 * Turns raw cell texts into display texts and puts them in order. CompareCells sends image sizes
 * through ImageArea; any other text is first given a Kind, then compared by value, by date fields
 * or by the collator. LeadingNumber does the parsing beneath the numeric paths and saturates, so
 * numbers beyond 64 bits compare equal instead of wrapping.
 */
#include "report_cells.h"

#include <array>
#include <cstdint>
#include <limits>

#include <QCollator>

namespace report {

int64_t LeadingNumber(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const int digit = text[i].unicode() - u'0';
    // Tested before multiplying, so the product cannot overflow; once value is kMax, further
    // digits leave it there.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return negative ? -value : value;
}

namespace {

int32_t LeadingInt32(QStringView text) {
  const int64_t value = LeadingNumber(text);
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

template <class T>
int ThreeWay(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int64_t ImageArea(const QString& text) {
  const QString lower = text.toLower();
  const qsizetype x = lower.indexOf(u'x');
  if (x < 1) return 0;
  // Both sides are limited to 32 bits so that the product fits in 64; "640x480" gives 307200.
  const int64_t width = LeadingInt32(QStringView(lower).left(x));
  const int64_t height = LeadingInt32(QStringView(lower).mid(x + 1));
  return width * height;
}

// MM/DD/YYYY: digits at 0, 1, 3, 4, 6 to 9 and "/" at 2 and 5.
bool IsDateText(QStringView text) {
  if (text.size() != 10 || text[2] != u'/' || text[5] != u'/') return false;
  for (const qsizetype i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (text[i] < u'0' || text[i] > u'9') return false;
  return true;
}

int CompareDates(QStringView a, QStringView b) {
  struct Field {
    qsizetype position;
    qsizetype length;
  };
  // The year is compared first: "12/31/2023" comes before "01/01/2024" because 2023 < 2024 decides
  // before the month is looked at.
  constexpr std::array<Field, 3> kYearMonthDay{{{6, 4}, {0, 2}, {3, 2}}};
  for (const Field& f : kYearMonthDay) {
    const int order = ThreeWay(LeadingNumber(a.mid(f.position, f.length)),
                               LeadingNumber(b.mid(f.position, f.length)));
    if (order != 0) return order;
  }
  return 0;
}

enum class Kind { Number, Date, Text };  // ranked in this order

Kind KindOf(QStringView text) {
  if (IsNumericText(text)) return Kind::Number;
  if (IsDateText(text)) return Kind::Date;
  return Kind::Text;
}

}  // namespace

bool IsNumericText(QStringView text) {
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

QString FormatByteCount(const QString& raw) {
  if (!IsNumericText(raw)) return raw;
  // An empty text passes as numeric and gives 0 here. 1024 is still shown in bytes, while 1025 and
  // 2047 both become "1KB".
  const int64_t bytes = LeadingNumber(raw);
  if (bytes <= 1024) return QStringLiteral("%1 字节").arg(bytes);
  return QStringLiteral("%1KB").arg(bytes / 1024);
}

int CompareCells(CellOrder order, const QString& a, const QString& b, const QCollator& collator) {
  if (order == CellOrder::ImageSize) return ThreeWay(ImageArea(a), ImageArea(b));
  const Kind kindA = KindOf(a);
  const Kind kindB = KindOf(b);
  if (kindA != kindB) return ThreeWay(kindA, kindB);
  switch (kindA) {
    case Kind::Number: return ThreeWay(LeadingNumber(a), LeadingNumber(b));
    case Kind::Date: return CompareDates(a, b);
    case Kind::Text: break;
  }
  return ThreeWay(collator.compare(a, b), 0);
}

}  // namespace report
