#pragma once

#include <filesystem>
#include <string>

// Paths are UTF-8 text. On POSIX only "/" separates folders (a "\" is part
// of a file name); on Windows both "\" and "/" do.
namespace paths {

bool IsSeparator(char c);
char NativeSeparator();

// The text after the last "." of the whole path, or empty when there is none.
std::string Extension(const std::string& path);

// The path without its trailing separators; the root folder ("/", "C:\")
// stays as it is rather than becoming empty.
std::string StripTrailingSeparators(const std::string& path);

// folder + the native separator + name; no separator is added when the
// folder already ends with one or is empty.
std::string Join(const std::string& folder, const std::string& name);

// The last component (after the last separator) and everything before that
// separator; a path without a separator has an empty folder.
std::string FileName(const std::string& path);
std::string Folder(const std::string& path);

// The folder that holds the file at path, as the file system names it: "/"
// for "/a.png", "." for a bare name.
std::string ContainingFolder(const std::string& path);

// True when a directory entry (file or folder) exists at the path.
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);

// The UTF-8 path as a file system path (wide characters on Windows), and back.
std::filesystem::path Native(const std::string& path);
std::string FromNative(const std::filesystem::path& path);

}  // namespace paths
