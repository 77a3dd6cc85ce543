// Writers in processes of their own: one that runs into a file-size limit,
// and ones killed in the middle of a write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "atomic_file.h"
#include "child_process.h"
#include "paths.h"
#include "temp_dir.h"
#include "temporary_files.h"

namespace fs = std::filesystem;

namespace {

const std::vector<uint8_t> kOld = {'o', 'l', 'd'};

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The temporaries in a folder that hold bytes.
std::vector<std::string> WrittenTemporaries(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename();
    if (name.find(".qvtmp-") != std::string::npos && fs::file_size(e.path(), ec) > 0 && !ec)
      found.push_back(name);
  }
  return found;
}

// A child that starts writing target and then waits to be killed.
int WriteAndHang(const std::string& target) {
  AtomicFileWriter writer(target);
  if (!writer.Open()) return 1;
  const std::vector<uint8_t> bytes(4096, 0x5A);
  writer.Write(bytes.data(), bytes.size());
  writer.Flush();
  for (;;) pause();
}

}  // namespace

// A write past the process's file-size limit fails as a full disk does: the
// reason says so, the old target stays and no temporary is left.
TEST(WriterProcess, WritePastTheFileSizeLimitFailsAsDiskFullAndKeepsTheTarget) {
  TempDir dir;
  const std::string target = dir.File("out.bin");
  ASSERT_TRUE(WriteFileBytes(target, kOld));
  ChildLimits limits;
  limits.fileSizeBytes = 64 * 1024;
  const ChildResult run = RunInChild(
      [&] {
        const std::vector<uint8_t> bytes(1 << 20, 0x33);
        return static_cast<int>(WriteFileAtomically(target, bytes.data(), bytes.size()).code);
      },
      limits);
  EXPECT_TRUE(run.Exited(static_cast<int>(FileErrorCode::DiskFull))) << run.Describe();
  EXPECT_EQ(ReadFileBytes(target), kOld);
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"out.bin"});
}

// A writer killed in the middle leaves its temporary; the next process to
// write into the folder removes it. The temporary of a writer that is still
// alive stays when another process writes there.
TEST(WriterProcess, NextWriterRemovesTheTemporariesOfKilledWritersOnly) {
  TempDir dir;
  const auto hasTemporary = [&] { return !WrittenTemporaries(dir.Path()).empty(); };
  const ChildResult killed =
      RunInChild([&] { return WriteAndHang(dir.File("a.png")); }, {}, hasTemporary);
  ASSERT_TRUE(killed.killedOnRequest) << killed.Describe();
  ASSERT_EQ(killed.signal, SIGKILL);
  const std::vector<std::string> stale = WrittenTemporaries(dir.Path());
  ASSERT_EQ(stale.size(), 1u);
  EXPECT_TRUE(IsStaleTemporary(stale[0]));

  std::vector<std::string> whileWriting, afterOurWrite;
  const ChildResult alive =
      RunInChild([&] { return WriteAndHang(dir.File("b.png")); }, {},
                 [&] {
                   const std::vector<std::string> written = WrittenTemporaries(dir.Path());
                   if (written.empty() || written == stale) return false;
                   whileWriting = NamesIn(dir.Path());
                   EXPECT_TRUE(WriteFileAtomically(dir.File("c.png"), kOld.data(), kOld.size()));
                   afterOurWrite = NamesIn(dir.Path());
                   return true;
                 });
  ASSERT_TRUE(alive.killedOnRequest) << alive.Describe();
  ASSERT_EQ(whileWriting.size(), 1u) << "the killed writer's temporary is still there";
  EXPECT_NE(whileWriting[0], stale[0]);
  std::vector<std::string> expected{whileWriting[0], "c.png"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(afterOurWrite, expected) << "a live writer's temporary was removed";

  // Now that the second writer is dead too, its temporary is stale.
  EXPECT_EQ(RemoveStaleTemporaries(dir.Path()), 1u);
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"c.png"});
}

// What is not a temporary of a dead process on this machine stays.
TEST(TemporaryFiles, OnlyTemporariesOfEndedProcessesAreStale) {
  TempDir dir;
  const std::string ours = paths::FileName(TemporaryPathFor(dir.File("x.jpg")));
  EXPECT_FALSE(IsStaleTemporary(ours));  // this process lives
  // The same name from an earlier process that had this process's id: its
  // stamp (the field after the id) differs.
  const size_t tag = ours.find(".qvtmp-") + 7;
  const size_t stamp = ours.find('-', ours.find('-', tag) + 1) + 1;
  EXPECT_TRUE(IsStaleTemporary(ours.substr(0, stamp) + "1" + ours.substr(stamp)));
  for (const char* name : {"x.jpg", ".x.jpg", ".x.jpg.qvtmp-", ".x.jpg.qvtmp-zz-1-2",
                           "x.jpg.qvtmp-00000000-1-2-3", ".x.jpg.qvtmp-00000000-1-2-3"})
    EXPECT_FALSE(IsStaleTemporary(name)) << name;  // the last: another machine's tag
}
