#include "cli_sources.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "image_type_from_name.h"
#include "paths.h"

namespace fs = std::filesystem;

namespace {

void AddFolder(const std::string& folder, bool recursive, std::vector<std::string>& out) {
  std::vector<std::string> files, folders;
  std::error_code ec;
  for (fs::directory_iterator it(paths::Native(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = paths::FromNative(it->path().filename());
    std::error_code typeError;
    if (it->is_directory(typeError)) {
      if (recursive) folders.push_back(name);
    } else if (ImageTypeFromName(name) != kFormatUnknown) {
      files.push_back(name);
    }
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const std::string& f : files) out.push_back(paths::Join(folder, f));
  for (const std::string& f : folders) AddFolder(paths::Join(folder, f), recursive, out);
}

}  // namespace

std::vector<std::string> ExpandSources(const std::vector<std::string>& inputs, bool recursive) {
  std::vector<std::string> sources;
  for (const std::string& input : inputs) {
    if (paths::IsDirectory(input))
      AddFolder(paths::StripTrailingSeparators(input), recursive, sources);
    else
      sources.push_back(input);
  }
  return sources;
}
