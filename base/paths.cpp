/*
 * Takes paths apart and joins them as UTF-8 bytes, and asks std::filesystem only for parent_path
 * and for what exists on disk. Searching byte by byte is sound because separators and "." are
 * ASCII, which no byte of a multi-byte UTF-8 character is. Native and FromNative are the crossings
 * between the two forms.
 */
#include "paths.h"

#include <filesystem>
#include <system_error>

namespace paths {

namespace {

size_t LastSeparator(const std::string& path) {
  // The test comes before the decrement, so the unsigned index ends after 0 without being used
  // wrapped, and an empty path skips the loop.
  for (size_t i = path.size(); i-- > 0;)
    if (IsSeparator(path[i])) return i;
  return std::string::npos;
}

// Length of the root part that must never be stripped: "/" on POSIX, and on
// Windows "C:\" or a lone separator.
size_t RootLength(const std::string& path) {
#ifdef _WIN32
  if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return 3;
#endif
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

}  // namespace

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

char NativeSeparator() {
#ifdef _WIN32
  return '\\';
#else
  return '/';
#endif
}

std::string Extension(const std::string& path) {
  const size_t dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// "/a//" has root 1, so end goes from 4 to 2 and leaves "/a"; "//" stops at 1 and stays "/".
std::string StripTrailingSeparators(const std::string& path) {
  const size_t root = RootLength(path);
  size_t end = path.size();
  while (end > root && IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

std::string Join(const std::string& folder, const std::string& name) {
  // A separator after an empty folder would turn the relative "a.png" into "/a.png", a file in the
  // root.
  if (folder.empty() || IsSeparator(folder.back())) return folder + name;
  return folder + NativeSeparator() + name;
}

std::string FileName(const std::string& path) {
  const size_t sep = LastSeparator(path);
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// "/a.png" and "a.png" both give an empty folder here; ContainingFolder tells them apart.
std::string Folder(const std::string& path) {
  const size_t sep = LastSeparator(path);
  return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

std::string ContainingFolder(const std::string& path) {
  const std::string folder = FromNative(Native(path).parent_path());
  return folder.empty() ? "." : folder;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow a link, so a dangling one still counts as an entry. A lookup
  // that fails gives false instead of throwing.
  return !path.empty() &&
         std::filesystem::exists(std::filesystem::symlink_status(Native(path), ec));
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(Native(path), ec);
}

std::filesystem::path Native(const std::string& path) {
  // char8_t marks the bytes as UTF-8; on Windows a plain std::string would be read in the
  // process's code page.
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string FromNative(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace paths
