/*
 * Both comparisons decode to QString first, since Qt ignores case on UTF-16 text, not on UTF-8
 * bytes.
 */
#include "text_compare.h"

#include <QString>

namespace text {

namespace {

QString FromUtf8(std::string_view utf8) {
  // The size is passed because a string_view need not end in a null.
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return FromUtf8(a).compare(FromUtf8(b), Qt::CaseInsensitive) == 0;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return FromUtf8(text).endsWith(FromUtf8(suffix), Qt::CaseInsensitive);
}

}  // namespace text
