#pragma once

#include <cstdint>

#include <QString>
#include <QStringView>

class QCollator;

// The raw cell texts of a report list: how a cell is shown, and how two rows
// order by one column. Pure functions; no widget needed.
namespace report {

// The leading decimal number as atoi reads it: blanks skipped, an optional
// sign, digits up to the first other character; no digits give 0. Numbers
// too large for 64 bits saturate.
int64_t LeadingNumber(QStringView text);

// Every character a decimal digit; the empty text passes too.
bool IsNumericText(QStringView text);

// What a cell shows for its raw text: a numeric text as a byte count, "%ld 字节"
// up to 1024 and "%ldKB" (whole kilobytes, remainder dropped) above; any other
// text unchanged. Numbers too large for 64 bits saturate.
QString FormatByteCount(const QString& raw);

enum class CellOrder { ImageSize, General };

// A three-way comparison (-1, 0, 1) of two raw texts, ascending. ImageSize
// compares "WxH" texts by area (a text without an "x" after its first
// character counts as 0). General ranks numeric texts first, by value, then
// MM/DD/YYYY dates, by year, month and day, then every other text by the
// collator. Each text's kind is judged on its own, so the order is consistent
// whichever row comes first and a stable sort gives one result.
int CompareCells(CellOrder order, const QString& a, const QString& b, const QCollator& collator);

}  // namespace report
