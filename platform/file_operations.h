#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "file_result.h"

// Shell-style file operations on UTF-8 paths, through the one commit path of
// every write (atomic_file.h). Neither loses a file when it fails, and what
// they report done survives a power cut.
namespace fileops {

// Copies source to target, replacing an existing target: the bytes go to a
// temporary beside the target, synced and renamed over it when complete.
FileResult CopyFileReplacing(const std::string& source, const std::string& target);

// Moves source to target (replacing it): a rename, with both folders synced;
// across file systems a copy as above, and the source removed only once the
// copy is complete and synced.
FileResult MoveFileReplacing(const std::string& source, const std::string& target);

// A file's modification time (following links); none when it cannot be read.
std::optional<std::filesystem::file_time_type> ModificationTime(const std::string& path);
// Sets a file's modification time; false when that is refused.
bool SetModificationTime(const std::string& path, std::filesystem::file_time_type time);

}  // namespace fileops
