/*
 * Walks the folder's own entries once, without descending into subfolders, and sorts the image
 * names that are left.
 */
#include "folder_image_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "codecs/format_names.h"
#include "paths.h"

namespace fs = std::filesystem;

std::vector<std::string> FolderImageNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(paths::Native(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    // Regular files only: reading a pipe or a device would never end.
    std::error_code typeError;
    // A failed type query answers false, so that entry is skipped while the walk goes on.
    if (!it->is_regular_file(typeError)) continue;
    std::string utf8 = paths::FromNative(it->path().filename());
    if (ImageTypeFromName(utf8) != kFormatUnknown) names.push_back(std::move(utf8));
  }
  std::sort(names.begin(), names.end());
  return names;
}
