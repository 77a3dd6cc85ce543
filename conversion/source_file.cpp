/*
 * Splits a path into folder, name and extension in one backward scan and looks up the format type
 * from the extension in lower case.
 */
#include "source_file.h"

#include "codecs/format_names.h"
#include "paths.h"

SourceFile::SourceFile(std::string sourcePath) : path(std::move(sourcePath)) {
  size_t dot = std::string::npos;
  size_t nameStart = 0;
  for (size_t i = path.size(); i-- > 0;) {
    // Stopping here keeps a dot in a folder name from being taken for the start of the extension.
    if (paths::IsSeparator(path[i])) {
      nameStart = i + 1;
      break;
    }
    if (path[i] == '.' && dot == std::string::npos) dot = i;
  }
  folder = path.substr(0, nameStart);
  // For "a/b.tar.gz" nameStart is 2 and dot is 7, giving folder "a/", name "b.tar" and extension
  // "gz"; ".gif" gives an empty name.
  const size_t nameEnd = dot == std::string::npos ? path.size() : dot;
  name = path.substr(nameStart, nameEnd - nameStart);
  if (dot != std::string::npos) extension = path.substr(dot + 1);
  type = FormatTypeOfExtension(extension);
}

std::vector<SourceFile> DescribeSources(const std::vector<std::string>& paths) {
  std::vector<SourceFile> sources;
  sources.reserve(paths.size());
  for (const std::string& p : paths) sources.emplace_back(p);
  return sources;
}

uint32_t FormatTypeOfExtension(std::string extension) {
  // ASCII lower case is enough: the format names are ASCII.
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return FormatTypeFromExt(extension);
}
