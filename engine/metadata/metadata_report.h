#pragma once

#include <string>
#include <vector>

// What became of each part of a source's metadata in one conversion, for
// the command line's verbose output: carried as it was, patched (some values
// changed to fit the output), or dropped, with why.
enum class MetadataFate { Carried, Patched, Dropped };

struct MetadataNote {
  std::string part;  // "EXIF", "maker note", "XMP", "IPTC", ...
  MetadataFate fate = MetadataFate::Carried;
  std::string detail;  // what was patched, or why it was dropped; may be empty
};

struct MetadataReport {
  std::vector<MetadataNote> notes;

  void Add(std::string part, MetadataFate fate, std::string detail = {});
  bool Empty() const { return notes.empty(); }
};

// The notes in one line, e.g. "EXIF patched (orientation reset to 1);
// maker note carried; thumbnail dropped (it showed the source)".
std::string DescribeMetadata(const MetadataReport& report);
