#include <gtest/gtest.h>

#include "fault_run.h"
#include "test_images.h"

// A full disk, as a file-size limit on the run's process: a write past it
// fails as it would on a full disk (EFBIG instead of ENOSPC).
namespace {

constexpr uint64_t kRoomBytes = 64 * 1024;
const std::vector<uint8_t> kOldBytes = {'o', 'l', 'd'};

class DiskFull : public FaultRunTest {
 protected:
  ChildLimits Full() const {
    ChildLimits limits;
    limits.fileSizeBytes = kRoomBytes;
    return limits;
  }
};

}  // namespace

// Noisy 24-bit pixels hardly compress: 200 x 200 makes a PNG of about
// 100 KiB, too large; 16 x 16 fits.
TEST_F(DiskFull, FileThatDoesNotFitFailsAndKeepsTheOldOutput) {
  const std::string small = Put("small.bmp", MakePlasma(16, 16, 1), kFormatBmp);
  const std::string big = Put("big.bmp", MakePlasma(200, 200, 2), kFormatBmp);
  const std::string after = Put("after.bmp", MakePlasma(16, 16, 3), kFormatBmp);
  ASSERT_TRUE(WriteFileBytes(Out("big.PNG"), kOldBytes));
  job.options.szFormat = "PNG";
  job.options.nOverwrite = OverwritePolicy::Overwrite;
  const std::string log = RunInChildProcess(Full());
  EXPECT_EQ(log, From(small) + To(Out("small.PNG")) + From(big) + kSaveError + From(after) +
                     To(Out("after.PNG")) + Summary(3, 2));
  EXPECT_EQ(ReadFileBytes(Out("big.PNG")), kOldBytes);
  EXPECT_EQ(FilesIn(dir.File("out")),
            (std::vector<std::string>{"after.PNG", "big.PNG", "small.PNG"}));
  EXPECT_EQ(Load(Out("after.PNG")).GetWidth(), 16u);
}

TEST_F(DiskFull, CopyThatDoesNotFitLeavesNothing) {
  const std::string big = Put("big.bmp", MakePlasma(200, 200, 2), kFormatBmp);  // 120 KB
  job.options.SetRename(true);
  job.options.szPrefix = "copy-";
  const std::string log = RunInChildProcess(Full());
  EXPECT_EQ(log, From(big) + kSaveError + Summary(1, 0));
  EXPECT_TRUE(FilesIn(dir.File("out")).empty());
}

// "覆盖" for a source that is its own output: the write fails, the source stays.
TEST_F(DiskFull, OverwritingItsOwnSourceKeepsTheSource) {
  job.options.szOutDir.clear();
  const std::string self = Put("self.bmp", MakePlasma(200, 200, 4), kFormatBmp);
  const std::vector<uint8_t> before = ReadFileBytes(self);
  job.options.SetRotate(true);
  job.options.nRotateType = RotateType::Right90;
  owner.answers = {{OverwritePolicy::Overwrite, false}};
  const std::string log = RunInChildProcess(Full());
  EXPECT_EQ(log, From(self) + kSaveError + Summary(1, 0));
  EXPECT_EQ(ReadFileBytes(self), before);
  EXPECT_EQ(FilesIn(dir.File("in")), std::vector<std::string>{"self.bmp"});
}
