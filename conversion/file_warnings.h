#pragma once

#include <cstdint>

// What the work on one source noticed that the user should hear of although
// the file converted; the worker logs each as a warning line after the
// source's line. Warnings count neither as errors nor against the files
// converted.
struct FileWarnings {
  bool incomplete = false;  // cut short or damaged: what was read is converted, the rest made up
  int32_t pages = 0;  // a multi-page source (its page count) of which the first page was converted
};
