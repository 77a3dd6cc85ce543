#include "folder_image_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "image_type_from_name.h"
#include "io/atomic_file.h"

namespace fs = std::filesystem;

std::vector<std::string> FolderImageNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(PathFromUtf8(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    // Regular files only: reading a pipe or a device would never end.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::u8string name = it->path().filename().u8string();
    std::string utf8(name.begin(), name.end());
    if (ImageTypeFromName(utf8) != kFormatUnknown) names.push_back(std::move(utf8));
  }
  std::sort(names.begin(), names.end());
  return names;
}
