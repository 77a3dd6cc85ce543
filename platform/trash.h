#pragma once

#include <string>

#include "file_result.h"

// The desktop's recycle bin (the freedesktop trash, the Windows recycle bin,
// the macOS trash) for UTF-8 paths, and deleting for good where there is none.
namespace fileops {

struct TrashResult {
  FileResult result;
  // The move failed only because the file's volume offers no trash: the
  // file is where it was and may still be deleted for good.
  bool noTrash = false;
  // Where the file went, for RestoreFromTrash; empty on failure.
  std::string trashedPath;
};

// Moves the file to the trash. A failure leaves it where it was.
TrashResult MoveToTrash(const std::string& path);

// Puts a trashed file back at originalPath and drops what the trash kept
// about it. Never replaces a file that has taken its place meanwhile.
FileResult RestoreFromTrash(const std::string& trashedPath, const std::string& originalPath);

// Removes the file for good, its folder synced.
FileResult DeleteForGood(const std::string& path);

}  // namespace fileops
