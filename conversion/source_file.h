#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a source path says, worked out once per file and handed on to
// preparing, naming and copying. Scanning the path from its end, the first
// "." met starts the extension and the first separator ends the name.
struct SourceFile {
  explicit SourceFile(std::string sourcePath);

  std::string path;
  std::string folder;     // up to and with the last separator; empty without one
  std::string name;       // the file name without its extension
  std::string extension;  // after the ".", case kept; empty when the name has none
  uint32_t type = 0;      // the format type the extension names (FormatTypeFromExt)
};

std::vector<SourceFile> DescribeSources(const std::vector<std::string>& paths);

// The format type an extension or format name names, in any letter case.
uint32_t FormatTypeOfExtension(std::string extension);
