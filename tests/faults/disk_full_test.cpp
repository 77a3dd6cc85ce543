#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>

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

// The owner hears why: a converted file and a copy that do not fit.
TEST_F(DiskFull, TheOwnerIsToldTheDiskIsFull) {
  Put("big.bmp", MakePlasma(200, 200, 2), kFormatBmp);
  Put("big.png", MakePlasma(200, 200, 5), kFormatPng);  // copied: the format stays
  job.options.szFormat = "PNG";
  const ChildResult run = RunInChild(
      [&] {
        ConvertThreadProc(job, owner, stop);
        for (const FileResult& reason : owner.reasons) std::printf("%s\n", reason.text.c_str());
        return 0;
      },
      Full());
  EXPECT_TRUE(run.Exited(0)) << run.Describe();
  EXPECT_EQ(run.output, "磁盘空间不足\n磁盘空间不足\n");
}

// quorvane-cli prints the reason on standard error right after the file's
// log line, for a converted file and for a copy alike.
TEST_F(DiskFull, TheCommandLineSaysWhyAfterTheLogLine) {
  const std::string big = Put("big.bmp", MakePlasma(200, 200, 2), kFormatBmp);
  const std::string copied = Put("copied.png", MakePlasma(200, 200, 5), kFormatPng);
  Program cli{
      {QV_CLI_PATH, "--quiet", "--format", "PNG", "--out", dir.File("out"), "--", big, copied},
      {"HOME=" + dir.File("in")},
      {}};
  const ChildResult run = RunProgram(cli, Full());
  EXPECT_TRUE(run.Exited(1)) << run.Describe();
  const auto failed = [](const std::string& source) {
    return "从: " + source + "\n  错误: 保存文件错误!\nquorvane-cli: " + source +
           ": 磁盘空间不足\n";
  };
  EXPECT_EQ(run.errors, failed(big) + failed(copied));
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

// Saving an image in any format onto a full disk fails with that reason and
// keeps the file it was to replace.
TEST(DiskFullSave, EveryFormatTellsWhyAndKeepsTheOldFile) {
  struct Case {
    const char* name;
    uint32_t type;
    CxImage image;
  };
  const Case cases[] = {{"BMP", kFormatBmp, MakePlasma(96, 96, 1)},
                        {"PCX", kFormatPcx, MakePlasma(96, 96, 2)},
                        {"GIF", kFormatGif, MakePaletteImage(96, 96, 8, 3, 256)},
                        {"PNG", kFormatPng, MakePlasma(96, 96, 4)},
                        {"TIFF", kFormatTiff, MakePlasma(96, 96, 5)},
                        {"JPEG", kFormatJpeg, MakePlasma(96, 96, 6)}};
  ChildLimits limits;
  limits.fileSizeBytes = 4096;
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(EncodeToBytes(c.image, c.type).size(), limits.fileSizeBytes);
    const std::string path = dir.File(std::string("old.") + c.name);
    ASSERT_TRUE(WriteFileBytes(path, kOldBytes));
    const ChildResult run = RunInChild(
        [&] {
          FileResult reason;
          const bool saved = c.image.Save(path, c.type, reason);
          std::printf("%d %s", saved ? 1 : 0, reason.text.c_str());
          return 0;
        },
        limits);
    EXPECT_EQ(run.output, "0 磁盘空间不足") << run.Describe();
    EXPECT_EQ(ReadFileBytes(path), kOldBytes);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            6);
}
