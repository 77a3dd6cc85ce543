/*
 * Collects notes on what became of metadata parts and joins them, in the order added, into one
 * line of text, where a note without detail goes without parentheses.
 */
#include "metadata/metadata_report.h"

#include <utility>

namespace {

const char* FateText(MetadataFate fate) {
  switch (fate) {
    case MetadataFate::Carried: return "carried";
    case MetadataFate::Patched: return "patched";
    case MetadataFate::Dropped: return "dropped";
  }
  // Reached for a value outside the enumerators, as the switch has no default.
  return "";
}

}  // namespace

void MetadataReport::Add(std::string part, MetadataFate fate, std::string detail) {
  notes.push_back({std::move(part), fate, std::move(detail)});
}

std::string DescribeMetadata(const MetadataReport& report) {
  std::string text;
  for (const MetadataNote& note : report.notes) {
    if (!text.empty()) text += "; ";
    text += note.part + " " + FateText(note.fate);
    if (!note.detail.empty()) text += " (" + note.detail + ")";
  }
  return text;
}
