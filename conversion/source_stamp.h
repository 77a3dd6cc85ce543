#pragma once

#include <cstdint>
#include <string>

// What a file's content is known by without reading it: a file replaced by
// an atomic write, rewritten or created gets a different stamp.
struct SourceStamp {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  friend bool operator==(const SourceStamp&, const SourceStamp&) = default;
};

// The stamp of the file a path names now (following links).
SourceStamp StampSource(const std::string& path);
