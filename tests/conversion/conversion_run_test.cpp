/*
 * Runs whole conversions and checks both what the owner was told and which bytes are on disk
 * afterwards. Sources and options go into the job before the single call to Run. Put saves an
 * image and adds it to the source list, while a path pushed by hand covers a file that is absent
 * or was written another way. The log is compared as one joined text, so the order of its lines is
 * checked too. A run that reaches its end adds a summary to the log; a stopped one does not.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "output_naming.h"
#include "run_fixture.h"
#include "test_images.h"

namespace {

using WholeRun = ConversionRunTest;

TEST_F(WholeRun, EmptyListLogsTheSummaryAtOnce) {
  Run();
  EXPECT_EQ(owner.log, "\r\n总计文件: 0; 已转换: 0; 错误: 0。");
  EXPECT_EQ(job.strSummary, owner.log);
  // A run without sources still completes once, so the owner gets its notice of the end.
  EXPECT_EQ(owner.completions, std::vector<int>{1});
  EXPECT_TRUE(owner.progress.empty());
  EXPECT_EQ(owner.statusCalls, 0);
}

TEST_F(WholeRun, MissingAndUnreadableSourcesAreCountedAndSkipped) {
  job.options.szFormat = "PNG";
  const std::string a = Put("a.bmp", MakePlasma(24, 16, 1), kFormatBmp);
  const std::string missing = In("gone.bmp");
  job.sources.push_back(missing);
  const std::string bad = In("bad.jpg");
  // Starts with the JPEG signature and then breaks off, so the file exists but cannot be decoded.
  ASSERT_TRUE(WriteFileBytes(bad, {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3}));
  job.sources.push_back(bad);
  const std::string b = Put("b.bmp", MakePlasma(24, 16, 2), kFormatBmp);
  Run();

  // Failures are logged in list order between the good files, with one text for a file that is not
  // there and another for one that cannot be opened.
  EXPECT_EQ(owner.log, From(a) + To(Out("a.PNG")) + From(missing) + kMissing + From(bad) +
                           kOpenError + From(b) + To(Out("b.PNG")) +
                           "\r\n总计文件: 4; 已转换: 2; 错误: 2。");
  EXPECT_EQ(owner.results, (std::vector<std::string>{Out("a.PNG"), Out("b.PNG")}));
  // The failed files do not move the bar; the next converted file catches up.
  EXPECT_EQ(owner.progress, (std::vector<int>{25, 100}));
  // The status is reported for failed files too: four sources, four calls.
  EXPECT_EQ(owner.statusCalls, 4);
  EXPECT_EQ(owner.completions, std::vector<int>{1});
  EXPECT_FALSE(FileExists(Out("bad.PNG")));
}

TEST_F(WholeRun, LastFilesFailingLeaveTheBarShort) {
  const std::string a = Put("a.bmp", MakePlasma(8, 8), kFormatBmp);
  job.sources.push_back(In("x.bmp"));
  job.sources.push_back(In("y.bmp"));
  job.options.szFormat = "PNG";
  Run();
  // One file of three gives 100 / 3 = 33, truncated. The two missing files after it send no
  // progress, so the bar never reaches 100.
  EXPECT_EQ(owner.progress, std::vector<int>{33});
  EXPECT_EQ(job.strSummary, "\r\n总计文件: 3; 已转换: 1; 错误: 2。");
}

TEST_F(WholeRun, FormatChangeWritesTheSamePixels) {
  const CxImage source = MakePlasma(40, 30, 3);
  const std::string path = Put("photo.bmp", source, kFormatBmp);
  job.options.szFormat = "PNG";
  Run();

  EXPECT_EQ(owner.log, From(path) + To(Out("photo.PNG")) + "\r\n总计文件: 1; 已转换: 1; 错误: 0。");
  const CxImage written = Load(Out("photo.PNG"));
  EXPECT_EQ(written.GetType(), static_cast<uint32_t>(kFormatPng));
  std::string why;
  // BMP and PNG both keep these pixels without loss, so the comparison can be exact.
  EXPECT_TRUE(SamePixels(written, source, &why)) << why;
  EXPECT_EQ(job.nOutputType, static_cast<uint32_t>(kFormatPng));
}

TEST_F(WholeRun, RenamingOnlyCopiesTheBytes) {
  const std::string a = Put("a.png", MakePlasma(16, 16, 1), kFormatPng);
  const std::string b = Put("b.png", MakePlasma(16, 16, 2), kFormatPng);
  job.options.SetRename(true);
  job.options.szPrefix = "pic_";
  // Starting at 9 makes the number grow a digit within the run: 009, then 010, with 11 left in the
  // job as the next one.
  job.options.nStartNumber = 9;
  Run();

  // No "到" line and no result for a copy, yet it counts as converted.
  EXPECT_EQ(owner.log, From(a) + From(b) + "\r\n总计文件: 2; 已转换: 2; 错误: 0。");
  EXPECT_EQ(ReadFileBytes(Out("pic_009.png")), ReadFileBytes(a));
  EXPECT_EQ(ReadFileBytes(Out("pic_010.png")), ReadFileBytes(b));
  EXPECT_TRUE(owner.results.empty());
  EXPECT_EQ(owner.progress, (std::vector<int>{50, 100}));
  EXPECT_EQ(job.options.nStartNumber, 11);
}

TEST_F(WholeRun, FailedCopyIsASaveError) {
  const std::string a = Put("a.png", MakePlasma(16, 16), kFormatPng);
  // The source opens normally; only the copy fails, because its target folder does not exist.
  job.options.szOutDir = dir.File("no/such/folder");
  job.options.SetRename(true);
  job.options.szPrefix = "x";
  Run();
  EXPECT_EQ(owner.log, From(a) + kSaveError + "\r\n总计文件: 1; 已转换: 0; 错误: 1。");
  // A file that fails on saving still moves the bar, unlike one that could not be opened.
  EXPECT_EQ(owner.progress, std::vector<int>{100});
}

TEST_F(WholeRun, UnreadableFileIsNotCopied) {
  const std::string bad = In("bad.png");
  // The PNG signature is complete but no image follows. Even a plain copy needs a source that
  // opens, so this ends as an open error.
  ASSERT_TRUE(WriteFileBytes(bad, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}));
  job.sources.push_back(bad);
  job.options.SetRename(true);
  Run();
  EXPECT_EQ(owner.log, From(bad) + kOpenError + "\r\n总计文件: 1; 已转换: 0; 错误: 1。");
  EXPECT_FALSE(FileExists(Out("bad.png")));
}

TEST_F(WholeRun, FailedTransformWritesNothing) {
  const std::string a = Put("a.bmp", MakePlasma(20, 20), kFormatBmp);
  job.options.SetResize(true);
  job.options.nResizeType = ResizeMode::IgnoreRatio;  // 0 x 0 is refused by the engine
  Run();
  // The failed transform logs two error lines but adds only one to the error count.
  EXPECT_EQ(owner.log,
            From(a) + kConvertError + kSaveError + "\r\n总计文件: 1; 已转换: 0; 错误: 1。");
  EXPECT_FALSE(FileExists(Out("a.bmp")));
  EXPECT_EQ(owner.progress, std::vector<int>{100});
}

TEST_F(WholeRun, FailedEncodeKeepsTheExistingOutput) {
  // No encoder for the type: the existing output and the source stay intact.
  const std::string a = Put("a.bmp", MakePlasma(20, 20), kFormatBmp);
  job.options.szFormat = "XYZ";
  job.options.nOverwrite = OverwritePolicy::Overwrite;
  // Known bytes at the target path show whether a failed save touched the old file, although
  // overwriting is allowed.
  ASSERT_TRUE(WriteFileBytes(Out("a.XYZ"), {1, 2, 3}));
  const std::vector<uint8_t> sourceBytes = ReadFileBytes(a);
  Run();
  EXPECT_EQ(owner.log, From(a) + kSaveError + "\r\n总计文件: 1; 已转换: 0; 错误: 1。");
  EXPECT_EQ(ReadFileBytes(Out("a.XYZ")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(ReadFileBytes(a), sourceBytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("out")),
                          std::filesystem::directory_iterator()),
            1);  // no temporary left behind
}

TEST_F(WholeRun, FailedEncodeOverItsOwnSourceKeepsTheSource) {
  // A BMP under an unknown extension loads by its bytes but cannot be
  // written back under that type.
  const std::string a = In("a.raw");
  ASSERT_TRUE(MakePlasma(20, 20).Save(a, kFormatBmp));
  job.sources.push_back(a);
  // Without an output folder the result goes beside the source under the same name, so source and
  // target are one file.
  job.options.szOutDir.clear();
  // The turn makes the run encode the image; with no transform and no new format it would only
  // copy bytes.
  job.options.SetRotate(true);
  job.options.nRotateType = RotateType::Right90;
  job.options.nOverwrite = OverwritePolicy::Overwrite;
  const std::vector<uint8_t> before = ReadFileBytes(a);
  Run();
  EXPECT_EQ(owner.log, From(a) + kSaveError + "\r\n总计文件: 1; 已转换: 0; 错误: 1。");
  EXPECT_EQ(ReadFileBytes(a), before);
}

TEST_F(WholeRun, StopEndsTheRunQuietly) {
  std::vector<std::string> sources;
  for (int i = 0; i < 4; ++i)
    sources.push_back(Put("f" + std::to_string(i) + ".bmp", MakePlasma(16, 16, i), kFormatBmp));
  job.options.szFormat = "PNG";
  // The stop comes while the second file is in progress.
  owner.onLog = [&](const std::string& text) {
    // The log line that names the second source is the trigger, so the stop arrives after that
    // file was announced and before anything was written for it.
    if (text == From(sources[1])) stop = true;
  };
  Run();

  // The second file leaves its opening line but neither a result nor an error line, and no summary
  // follows.
  EXPECT_EQ(owner.log, From(sources[0]) + To(Out("f0.PNG")) + From(sources[1]));
  EXPECT_EQ(owner.results, std::vector<std::string>{Out("f0.PNG")});
  EXPECT_TRUE(owner.completions.empty());
  EXPECT_EQ(owner.progress, std::vector<int>{25});
  EXPECT_TRUE(job.strSummary.empty());
  for (const char* name : {"f1.PNG", "f2.PNG", "f3.PNG"})
    EXPECT_FALSE(FileExists(Out(name))) << name;
  // The one entry is f0.PNG; the interrupted file leaves no temporary either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("out")),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(WholeRun, StopBeforeTheStartReportsNothing) {
  Put("a.bmp", MakePlasma(8, 8), kFormatBmp);
  stop = true;
  Run();
  EXPECT_EQ(owner.log, "");
  EXPECT_EQ(owner.statusCalls, 0);
  EXPECT_TRUE(owner.completions.empty());
}

}  // namespace
