#include <gtest/gtest.h>

#include <filesystem>

#include "file_operations.h"
#include "temp_dir.h"

namespace {
size_t CountEntries(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}
}  // namespace

TEST(FileOperations, CopyReplacesAnExistingTarget) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("a"), {1, 2, 3}));
  ASSERT_TRUE(WriteFileBytes(dir.File("b"), {9}));
  EXPECT_TRUE(fileops::CopyFileReplacing(dir.File("a"), dir.File("b")));
  EXPECT_EQ(ReadFileBytes(dir.File("b")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(CountEntries(dir.Path()), 2u);  // no temporary left behind
}

TEST(FileOperations, FailedCopyLosesNothing) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("b"), {9}));
  EXPECT_FALSE(fileops::CopyFileReplacing(dir.File("missing"), dir.File("b")));
  EXPECT_EQ(ReadFileBytes(dir.File("b")), (std::vector<uint8_t>{9}));
  EXPECT_EQ(CountEntries(dir.Path()), 1u);
  EXPECT_FALSE(fileops::CopyFileReplacing(dir.File("b"), dir.File("no/such/dir/c")));
}

TEST(FileOperations, MoveRenamesAcrossFolders) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  ASSERT_TRUE(WriteFileBytes(dir.File("a"), {7}));
  EXPECT_TRUE(fileops::MoveFileReplacing(dir.File("a"), dir.File("sub/a")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("a")));
  EXPECT_EQ(ReadFileBytes(dir.File("sub/a")), (std::vector<uint8_t>{7}));
  EXPECT_FALSE(fileops::MoveFileReplacing(dir.File("a"), dir.File("sub/b")));
}
