/*
 * Drives AtomicFileWriter and SealedFile in a real temporary folder and reads the results back
 * from disk. A write goes Open, Write and then Commit, or Seal followed by Place when the final
 * name is settled later. The target holds either its old bytes or the complete new ones, and the
 * folder's entry count shows whether a temporary was left over. RecordingCommitSteps lists the
 * data sync, the rename and the folder sync, and can make one of them fail, so order and failures
 * are checked without a faulty disk.
 */
#include "atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "paths.h"
#include "recording_commit_steps.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Step = RecordingCommitSteps::Step;

const std::vector<uint8_t> kOld = {'o', 'l', 'd'};
// One byte longer than kOld, so the two differ in size as well as content; the literal "new!" in
// the first test spells the same bytes.
const std::vector<uint8_t> kNew = {'n', 'e', 'w', '!'};

// Counts direct entries only, without descending into folders. A result of 1 beside an existing
// target means that no temporary remains.
size_t CountEntries(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

}  // namespace

TEST(AtomicFileWriter, ReplacesOnlyOnCommit) {
  TempDir dir;
  const std::string target = dir.File("out.txt");
  ASSERT_TRUE(WriteFileBytes(target, kOld));
  {
    // The inner scope ends the writer's life before the checks, since the clean-up under test
    // happens in its destructor.
    AtomicFileWriter w(target);
    ASSERT_TRUE(w.Open());
    w.Write("new!", 4);
    // Abandoned without Commit: the old file stays and the temporary goes.
  }
  EXPECT_EQ(ReadFileBytes(target), kOld);
  EXPECT_EQ(CountEntries(dir.Path()), 1u);
  AtomicFileWriter w(target);
  ASSERT_TRUE(w.Open());
  w.Write("new!", 4);
  EXPECT_TRUE(w.Commit());
  EXPECT_EQ(ReadFileBytes(target), kNew);
}

TEST(AtomicFileWriter, FailsInAMissingFolder) {
  TempDir dir;
  AtomicFileWriter w(dir.File("no/such/folder/x.png"));
  EXPECT_EQ(w.Open().code, FileErrorCode::NotFound);
  // Commit after a failed Open repeats the reason, so a caller that looks only at Commit still
  // learns of the failure.
  EXPECT_EQ(w.Commit().code, FileErrorCode::NotFound);
}

// The bytes are on the disk before the rename makes them the target, and
// the rename is on the disk before the commit reports success.
TEST(AtomicFileWriter, CommitSyncsTheDataThenRenamesThenSyncsTheFolder) {
  TempDir dir;
  const std::string target = dir.File("out.bin");
  ASSERT_TRUE(WriteFileBytes(target, kOld));
  // The recorder is not passed to the writer; it takes effect by being alive, so it must be
  // constructed before the commit.
  RecordingCommitSteps steps;
  // Runs ahead of each step, which lets it look at the disk in between; returning an empty
  // error_code lets the step go on.
  steps.before = [&](const RecordingCommitSteps::Call& call) {
    if (call.step == Step::SyncData) {
      EXPECT_EQ(ReadFileBytes(call.path), kNew) << "synced before its bytes were flushed";
      EXPECT_EQ(ReadFileBytes(target), kOld);
    }
    return std::error_code();
  };
  AtomicFileWriter w(target);
  ASSERT_TRUE(w.Open());
  w.Write(kNew.data(), kNew.size());
  EXPECT_TRUE(w.Commit());

  ASSERT_EQ(steps.Steps(), (std::vector<Step>{Step::SyncData, Step::Replace, Step::SyncFolder}));
  // The temporary lies in the target's own folder, which keeps the rename within one file system,
  // where it can replace the target in a single step.
  EXPECT_EQ(paths::ContainingFolder(steps.calls[0].path), dir.Path());
  EXPECT_EQ(steps.calls[1].path, steps.calls[0].path);
  EXPECT_EQ(steps.calls[1].to, target);
  EXPECT_EQ(steps.calls[2].path, dir.Path());
  EXPECT_EQ(ReadFileBytes(target), kNew);
  EXPECT_EQ(CountEntries(dir.Path()), 1u);
}

// A step of the commit that fails: before the rename the target keeps its
// bytes; a folder that cannot be synced after it is reported all the same.
TEST(AtomicFileWriter, FailedStepReportsItsReasonAndKeepsTheTargetUntilTheRename) {
  // targetAfter is a reference, which is fine here because kOld and kNew live as long as the
  // program.
  struct Case {
    Step failing;
    std::errc error;
    FileErrorCode code;
    const std::vector<uint8_t>& targetAfter;
  };
  // Only the last row expects kNew: the folder sync comes after the rename, so its failure can no
  // longer bring the old bytes back.
  const Case cases[] = {
      {Step::SyncData, std::errc::no_space_on_device, FileErrorCode::DiskFull, kOld},
      {Step::SyncData, std::errc::io_error, FileErrorCode::Other, kOld},
      {Step::Replace, std::errc::permission_denied, FileErrorCode::NoPermission, kOld},
      {Step::SyncFolder, std::errc::io_error, FileErrorCode::Other, kNew},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failing));
    TempDir dir;
    const std::string target = dir.File("out.bin");
    ASSERT_TRUE(WriteFileBytes(target, kOld));
    RecordingCommitSteps steps;
    // Fails just the step named by the row; the steps before it really run.
    steps.before = [&](const RecordingCommitSteps::Call& call) {
      return call.step == c.failing ? std::make_error_code(c.error) : std::error_code();
    };
    AtomicFileWriter w(target);
    ASSERT_TRUE(w.Open());
    w.Write(kNew.data(), kNew.size());
    const FileResult result = w.Commit();
    EXPECT_EQ(result.code, c.code);
    EXPECT_FALSE(result.text.empty());
    EXPECT_EQ(ReadFileBytes(target), c.targetAfter);
    EXPECT_EQ(CountEntries(dir.Path()), 1u) << "a temporary was left";
  }
}

TEST(WriteFileAtomically, WritesEveryByteOrNothing) {
  TempDir dir;
  std::vector<uint8_t> bytes(300000);
  // The cast keeps the low byte, so index 37 gives 259 and is stored as 3. Neighbouring bytes
  // differ, so a shifted or missing piece would show up in the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  EXPECT_TRUE(WriteFileAtomically(dir.File("a"), bytes.data(), bytes.size()));
  EXPECT_EQ(ReadFileBytes(dir.File("a")), bytes);
  // A null pointer is accepted with size 0 and yields an empty file rather than an error.
  EXPECT_TRUE(WriteFileAtomically(dir.File("empty"), nullptr, 0));
  EXPECT_TRUE(ReadFileBytes(dir.File("empty")).empty());
  EXPECT_EQ(WriteFileAtomically(dir.File("no/such/b"), bytes.data(), bytes.size()).code,
            FileErrorCode::NotFound);
}

// Sealing makes the bytes durable under a temporary name and leaves the
// target alone; placing renames under whatever name the caller settled on
// and syncs the folder. A sealed file never placed leaves nothing behind.
TEST(SealedFile, SyncsWhenSealedAndRenamesWhenPlaced) {
  TempDir dir;
  const std::string placed = dir.File("chosen.bin");
  ASSERT_TRUE(WriteFileBytes(placed, kOld));
  RecordingCommitSteps steps;
  SealedFile sealed;
  {
    // This name only stands in until placing: nothing is ever created as provisional.bin, and the
    // bytes end up in chosen.bin.
    AtomicFileWriter w(dir.File("provisional.bin"));
    ASSERT_TRUE(w.Open());
    w.Write(kNew.data(), kNew.size());
    ASSERT_TRUE(w.Seal(sealed));
  }
  // The writer is already destroyed here, yet the temporary survives, because Seal handed its
  // ownership to sealed.
  ASSERT_EQ(steps.Steps(), std::vector<Step>{Step::SyncData});
  EXPECT_EQ(steps.calls[0].path, sealed.TempPath());
  EXPECT_EQ(ReadFileBytes(sealed.TempPath()), kNew);
  EXPECT_EQ(ReadFileBytes(placed), kOld);

  SealedFile moved = std::move(sealed);
  // The moved-from file owns nothing, so its destructor removes nothing.
  EXPECT_TRUE(sealed.Empty());  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(moved.Place(placed));
  EXPECT_EQ(steps.Steps(), (std::vector<Step>{Step::SyncData, Step::Replace, Step::SyncFolder}));
  EXPECT_EQ(steps.calls[1].to, placed);
  EXPECT_EQ(steps.calls[2].path, dir.Path());
  EXPECT_EQ(ReadFileBytes(placed), kNew);
  EXPECT_EQ(CountEntries(dir.Path()), 1u);

  {
    AtomicFileWriter w(dir.File("dropped.bin"));
    ASSERT_TRUE(w.Open());
    w.Write(kNew.data(), kNew.size());
    SealedFile dropped;
    ASSERT_TRUE(w.Seal(dropped));
    // The two entries are chosen.bin and the sealed temporary, which goes when dropped leaves the
    // scope.
    EXPECT_EQ(CountEntries(dir.Path()), 2u);
  }
  EXPECT_EQ(CountEntries(dir.Path()), 1u);
}

// A failed sync or rename removes the temporary and keeps the target.
TEST(SealedFile, FailuresRemoveTheTemporary) {
  for (const Step failing : {Step::SyncData, Step::Replace}) {
    SCOPED_TRACE(static_cast<int>(failing));
    TempDir dir;
    const std::string target = dir.File("out.bin");
    ASSERT_TRUE(WriteFileBytes(target, kOld));
    RecordingCommitSteps steps;
    steps.before = [&](const RecordingCommitSteps::Call& call) {
      return call.step == failing ? std::make_error_code(std::errc::no_space_on_device)
                                  : std::error_code();
    };
    AtomicFileWriter w(target);
    ASSERT_TRUE(w.Open());
    w.Write(kNew.data(), kNew.size());
    SealedFile sealed;
    FileResult result = w.Seal(sealed);
    // Place runs only after a successful Seal, so the reason comes from Seal when the sync fails
    // and from Place when the rename does.
    if (result) result = sealed.Place(target);
    EXPECT_EQ(result.code, FileErrorCode::DiskFull);
    // After either failure the object owns nothing, so its destructor has no file left to remove.
    EXPECT_TRUE(sealed.Empty());
    EXPECT_EQ(ReadFileBytes(target), kOld);
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
  }
}
