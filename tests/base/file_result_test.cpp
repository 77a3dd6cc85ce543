#include "file_result.h"

#include <gtest/gtest.h>

#include <cerrno>

// System errors become the few reasons the user is told, in words of their own.
TEST(FileResult, SystemErrorsBecomeReasonsForTheUser) {
  struct Case {
    std::errc error;
    FileErrorCode code;
    const char* text;
  };
  const Case cases[] = {
      {std::errc::no_space_on_device, FileErrorCode::DiskFull, "磁盘空间不足"},
      {std::errc::file_too_large, FileErrorCode::DiskFull, "磁盘空间不足"},
      {std::errc::permission_denied, FileErrorCode::NoPermission, "没有写入权限"},
      {std::errc::read_only_file_system, FileErrorCode::NoPermission, "没有写入权限"},
      {std::errc::no_such_file_or_directory, FileErrorCode::NotFound, "找不到文件或文件夹"},
      {std::errc::not_a_directory, FileErrorCode::NotFound, "找不到文件或文件夹"},
  };
  for (const Case& c : cases) {
    const FileResult result = FileResult::FromError(std::make_error_code(c.error));
    EXPECT_EQ(result.code, c.code) << result.text;
    EXPECT_EQ(result.text, c.text);
    EXPECT_FALSE(result);
  }
#ifdef EDQUOT
  EXPECT_EQ(FileResult::FromErrno(EDQUOT).code, FileErrorCode::DiskFull);
#endif
  // Anything else keeps the system's own words beside ours.
  const FileResult io = FileResult::FromError(std::make_error_code(std::errc::io_error));
  EXPECT_EQ(io.code, FileErrorCode::Other);
  EXPECT_EQ(io.text, "文件读写错误 (" + std::make_error_code(std::errc::io_error).message() + ")");
  // A call that failed without an errno still failed; no error is success.
  EXPECT_EQ(FileResult::FromErrno(0).code, FileErrorCode::Other);
  EXPECT_TRUE(FileResult::FromError(std::error_code()));
}
