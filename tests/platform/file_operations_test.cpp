/*
 * Runs replacing copies and moves on real files in a temporary folder and checks both the reported
 * result and what is left on disk. The first tests look at outcomes alone. The later ones create a
 * RecordingCommitSteps, which lists the sync, replace and folder-sync steps as they happen, and
 * compare that list with the expected order. Its before callback can refuse a step with an error
 * code, so a rename across devices and a full disk are played through without needing either.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "file_operations.h"
#include "recording_commit_steps.h"
#include "temp_dir.h"

namespace {
// Counts direct children only, since directory_iterator does not descend. A temporary file left
// beside a target therefore shows up as one entry too many.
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
  // With no source to read, the target must keep its old byte and stay the only entry in the
  // folder.
  EXPECT_FALSE(fileops::CopyFileReplacing(dir.File("missing"), dir.File("b")));
  EXPECT_EQ(ReadFileBytes(dir.File("b")), (std::vector<uint8_t>{9}));
  EXPECT_EQ(CountEntries(dir.Path()), 1u);
  // Here the source exists but the target's folder does not: the call has to report failure.
  EXPECT_FALSE(fileops::CopyFileReplacing(dir.File("b"), dir.File("no/such/dir/c")));
}

TEST(FileOperations, MoveRenamesAcrossFolders) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  ASSERT_TRUE(WriteFileBytes(dir.File("a"), {7}));
  EXPECT_TRUE(fileops::MoveFileReplacing(dir.File("a"), dir.File("sub/a")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("a")));
  EXPECT_EQ(ReadFileBytes(dir.File("sub/a")), (std::vector<uint8_t>{7}));
  // The first move took "a" away, so this one has no source.
  EXPECT_FALSE(fileops::MoveFileReplacing(dir.File("a"), dir.File("sub/b")));
}

namespace {

using Step = RecordingCommitSteps::Step;

// A source and a target in two folders of a fresh test folder.
struct MoveFolders {
  // Must stay the first member: members are initialised in declaration order, and the paths below
  // are built by calling dir.File().
  TempDir dir;
  std::string from = dir.File("from");
  std::string to = dir.File("to");
  std::string source = dir.File("from/a.jpg");
  std::string target = dir.File("to/a.jpg");
  // The folders have to exist before files are written into them. Source and target differ in
  // bytes and length, so a test can tell from the content which of the two it is looking at.
  MoveFolders() {
    std::filesystem::create_directory(from);
    std::filesystem::create_directory(to);
    WriteFileBytes(source, {1, 2, 3});
    WriteFileBytes(target, {9});
  }
};

}  // namespace

// A copy is a write like any other: synced, renamed into place, its folder
// synced; and it keeps the source's permissions.
TEST(FileOperations, CopyTakesTheCommitPathAndKeepsThePermissions) {
  MoveFolders f;
  namespace fs = std::filesystem;
  // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a copy that
  // ignored the source's mode would be noticed there.
  fs::permissions(f.source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  RecordingCommitSteps steps;
  EXPECT_TRUE(fileops::CopyFileReplacing(f.source, f.target));
  // An ASSERT, because the next lines index into steps.calls and need all three entries to exist.
  ASSERT_EQ(steps.Steps(), (std::vector<Step>{Step::SyncData, Step::Replace, Step::SyncFolder}));
  EXPECT_EQ(steps.calls[1].to, f.target);
  EXPECT_EQ(steps.calls[2].path, f.to);
  EXPECT_EQ(ReadFileBytes(f.target), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(fs::status(f.target).permissions(), fs::status(f.source).permissions());
  EXPECT_EQ(fileops::CopyFileReplacing(f.dir.File("missing"), f.target).code,
            FileErrorCode::NotFound);
}

TEST(FileOperations, MoveRenamesAndSyncsBothFolders) {
  MoveFolders f;
  RecordingCommitSteps steps;
  EXPECT_TRUE(fileops::MoveFileReplacing(f.source, f.target));
  // No SyncData here: a rename leaves the bytes alone but changes two folders, so both are synced,
  // the target's first.
  ASSERT_EQ(steps.Steps(), (std::vector<Step>{Step::Replace, Step::SyncFolder, Step::SyncFolder}));
  EXPECT_EQ(steps.calls[1].path, f.to);
  EXPECT_EQ(steps.calls[2].path, f.from);
  EXPECT_EQ(ReadFileBytes(f.target), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(std::filesystem::exists(f.source));
}

// Across file systems (the rename refused as EXDEV) a move copies; the
// source goes only once the copy is synced and in place, and a copy that
// fails keeps both files as they were.
TEST(FileOperations, MoveThatMustCopyRemovesTheSourceOnlyOnceTheCopyIsSynced) {
  for (const bool copyFails : {false, true}) {
    SCOPED_TRACE(copyFails ? "copy fails" : "copy succeeds");
    MoveFolders f;
    RecordingCommitSteps steps;
    std::vector<bool> sourceThere;
    // Called before each step. An error returned here refuses that step and an empty error_code
    // lets it go ahead. Only a Replace starting from the source itself is refused, so the later
    // Replace that puts the finished copy in place gets through.
    steps.before = [&](const RecordingCommitSteps::Call& call) {
      sourceThere.push_back(std::filesystem::exists(f.source));
      if (call.step == Step::Replace && call.path == f.source)
        return std::make_error_code(std::errc::cross_device_link);
      if (copyFails && call.step == Step::SyncData)
        return std::make_error_code(std::errc::no_space_on_device);
      return std::error_code();
    };
    const FileResult moved = fileops::MoveFileReplacing(f.source, f.target);
    if (copyFails) {
      EXPECT_EQ(moved.code, FileErrorCode::DiskFull);
      // Refused steps are recorded too: the rename that could not cross devices, then the sync
      // that found the disk full. Nothing may follow them.
      EXPECT_EQ(steps.Steps(), (std::vector<Step>{Step::Replace, Step::SyncData}));
      EXPECT_EQ(ReadFileBytes(f.source), (std::vector<uint8_t>{1, 2, 3}));
      EXPECT_EQ(ReadFileBytes(f.target), (std::vector<uint8_t>{9}));
      // One entry means the unfinished copy was cleared away and only the old target remains.
      EXPECT_EQ(CountEntries(f.to), 1u);
      continue;
    }
    EXPECT_TRUE(moved) << moved.text;
    ASSERT_EQ(steps.Steps(), (std::vector<Step>{Step::Replace, Step::SyncData, Step::Replace,
                                                Step::SyncFolder, Step::SyncFolder}));
    EXPECT_EQ(steps.calls[3].path, f.to);
    EXPECT_EQ(steps.calls[4].path, f.from);
    // One value per recorded step, taken just before it. The source is still there before the
    // target folder's sync, the fourth step, and gone before its own folder's sync, the fifth, so
    // it is removed between the two.
    EXPECT_EQ(sourceThere, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(ReadFileBytes(f.target), (std::vector<uint8_t>{1, 2, 3}));
  }
}
