#pragma once

#include <cstdint>

// What a run does when an output file already exists. The one type for the
// decision: the options record keeps it (these numbers), the file-exists
// question answers with Overwrite or AutoRename, and the command line's
// --on-exists names all three.
enum class OverwritePolicy : int32_t {
  Overwrite = 0,
  AutoRename = 1,
  Ask = 2,
};
