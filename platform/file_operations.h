#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Shell-style file operations on UTF-8 paths. Neither loses a file when it
// fails: a copy goes to a temporary file beside the target and is renamed
// over it only when complete.
namespace fileops {

// Copies source to target, replacing an existing target.
bool CopyFileReplacing(const std::string& source, const std::string& target);

// Moves source to target (replacing it): a rename, or a copy and removal of
// the source when the two are on different file systems.
bool MoveFileReplacing(const std::string& source, const std::string& target);

// A file's modification time (following links); none when it cannot be read.
std::optional<std::filesystem::file_time_type> ModificationTime(const std::string& path);
// Sets a file's modification time; false when that is refused.
bool SetModificationTime(const std::string& path, std::filesystem::file_time_type time);

}  // namespace fileops
