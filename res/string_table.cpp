/*
 * Finds a string by searching a small constant table from the front; the first entry with the id
 * wins, so ids must stay distinct.
 */
#include "string_table.h"

#include <array>

#include "resource_ids.h"
#include "version.h"

namespace res {

namespace {

struct StringEntry {
  int id;
  const char* text;
};

constexpr std::array<StringEntry, 3> kStrings = {{
    {str::kAboutMenuItem, "关于 Quorvane(&A)..."},
    {str::kVersion, kProgramVersion},
    {str::kProductName, "Quorvane"},
}};

}  // namespace

QString LoadString(int id) {
  for (const StringEntry& entry : kStrings)
    if (entry.id == id) return QString::fromUtf8(entry.text);
  return QString();
}

}  // namespace res
