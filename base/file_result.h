#pragma once

#include <string>
#include <system_error>

// Why a file could not be read, written, copied or moved.
enum class FileErrorCode {
  None,
  DiskFull,      // no room left on the volume, a quota or a file-size limit
  NoPermission,  // the folder or file may not be written, or the volume is read-only
  NotFound,      // the file or a folder of its path does not exist
  Other,
};

// The outcome of a file operation: None, or a failure with a text for the
// user (Chinese, one short phrase such as "磁盘空间不足").
struct FileResult {
  FileErrorCode code = FileErrorCode::None;
  std::string text;

  bool Ok() const { return code == FileErrorCode::None; }
  explicit operator bool() const { return Ok(); }

  static FileResult Success() { return {}; }
  static FileResult Failure(FileErrorCode code);
  // A failure with a text of its own, for what no system error describes.
  static FileResult Failure(FileErrorCode code, std::string text);
  // The failure a system error stands for; Success for an empty code.
  static FileResult FromError(std::error_code error);
  // ... for the errno a failed C library call left (0: a failure without a reason).
  static FileResult FromErrno(int error);
};
