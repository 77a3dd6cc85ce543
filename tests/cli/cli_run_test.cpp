/*
 * Runs the built command-line program as a child process on small generated images and checks its
 * exit status, both output streams and the files it writes. Each test gets its own temporary
 * folder with an "in" and an "out" subfolder, so no state passes between tests, though several
 * runs within one test may share "out". The first test compares the program with the conversion
 * worker called in-process; the others check options, saved settings, questions on standard input,
 * metadata and the memory budget.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "build_job.h"
#include "conversion_worker.h"
#include "image/cx_image.h"
#include "photo_fixtures.h"
#include "recording_owner.h"
#include "run_cli.h"
#include "temp_dir.h"
#include "test_images.h"

namespace fs = std::filesystem;

namespace {

// The log with the platform's line ends, as the converter prints it.
std::string NativeLines(std::string text) {
  // Only a carriage return directly before a line feed is erased, so a lone one would stay and
  // show up in the comparison.
  for (size_t p; (p = text.find("\r\n")) != std::string::npos;) text.erase(p, 1);
  return text;
}

// Counts direct entries only; a subfolder would count as one and its contents not at all.
size_t CountFiles(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

class CliRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir.File("in"));
    fs::create_directory(dir.File("out"));
  }
  std::string In(const std::string& name) const { return dir.File("in/" + name); }
  std::string Out(const std::string& name) const { return dir.File("out/" + name); }
  // The type argument picks the encoding, not the name's extension. A failed save is recorded as a
  // test failure, but the path is still returned and the test goes on.
  std::string Put(const std::string& name, const CxImage& image, uint32_t type) {
    EXPECT_TRUE(image.Save(In(name), type));
    return In(name);
  }

  TempDir dir;
};

}  // namespace

TEST_F(CliRunTest, WritesTheSameFilesAndLogAsTheWorker) {
  const std::string a = Put("a.jpg", MakePlasma(64, 48, 1), kFormatJpeg);
  const std::string b = Put("b.png", MakePaletteImage(30, 20, 8, 2, 100), kFormatPng);
  const std::string missing = In("gone.jpg");
  // The missing file stands between the two good ones to show that a failure uses up no running
  // number: a becomes 003 and b becomes 004.
  const CliResult cli =
      RunCli({"--format", "png",      "--out", dir.File("out"), "--rename",  "--prefix",
              "p_",       "--start",  "3",     "--resize",      "fit",       "--width",
              "32",       "--height", "32",    "--on-exists",   "overwrite", a,
              missing,    b});
  EXPECT_EQ(cli.exitCode, 1);  // one file failed
  EXPECT_EQ(cli.err, "");

  // The same run through the worker, into a second folder.
  fs::create_directory(dir.File("worker"));
  StartDialogValues v;
  v.bRenameChecked = true;
  v.strPrefix = "p_";
  v.strStartNumber = "3";
  v.bResizeChecked = true;
  v.nResizeTypeIndex = ResizeMode::FitWithin;
  v.nWidth = 32;
  v.nHeight = 32;
  v.nQuality = 95;
  v.nFormatIndex = OutputFormat::Png;
  v.strFormatText = "PNG";
  v.destination = dir.File("worker");
  LogFont font;
  // The job is built from a pointer to the font, so the font is a local of the test and outlives
  // the worker call.
  v.pStampFont = &font;
  v.selectedPaths = {a, missing, b};
  std::vector<std::string> results;
  ConversionJob job = BuildJob(v, results);
  // The counterpart of "--on-exists overwrite", set on the finished job rather than through the
  // dialog values.
  job.options.nOverwrite = OverwritePolicy::Overwrite;
  RecordingOwner owner;
  std::atomic<bool> stop{false};
  // Called directly on the test's own thread, so the log can be read as soon as it returns. The
  // stop flag stays false throughout.
  ConvertThreadProc(job, owner, stop);

  std::string expected = NativeLines(owner.log);
  // The two logs differ in their destination folder, so the worker's folder is rewritten to the
  // program's. The loop ends because the replacement does not contain the text searched for.
  for (size_t p; (p = expected.find(dir.File("worker"))) != std::string::npos;)
    expected.replace(p, dir.File("worker").size(), dir.File("out"));
  EXPECT_EQ(cli.out, expected + "\n");  // the summary's line ended, as text output should
  // Total 3, converted 2, errors 1. Spelled out because the comparison above would also pass if
  // both sides counted wrongly in the same way.
  EXPECT_NE(cli.out.find("总计文件: 3; 已转换: 2; 错误: 1。"), std::string::npos) << cli.out;
  for (const char* name : {"p_003.PNG", "p_004.PNG"}) {
    EXPECT_EQ(ReadFileBytes(Out(name)), ReadFileBytes(dir.File(std::string("worker/") + name)))
        << name;
  }
  // The failed file must leave nothing behind, not even an empty output.
  EXPECT_EQ(CountFiles(dir.File("out")), 2u);
}

TEST_F(CliRunTest, ExitsZeroWhenEveryFileConverts) {
  const std::string a = Put("a.bmp", MakePlasma(8, 8, 3), kFormatBmp);
  const CliResult r = RunCli({"--quiet", "--format", "GIF", "--out", dir.File("out"), a});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");  // --quiet: no log
  EXPECT_EQ(r.err, "");
  CxImage gif;
  // Decoding the result as GIF shows that the format really changed, not just the extension.
  EXPECT_TRUE(gif.Load(Out("a.GIF"), kFormatGif));
}

TEST_F(CliRunTest, QuietStillReportsErrorsOnStandardError) {
  const CliResult r = RunCli({"--quiet", "--out", dir.File("out"), In("none.png")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  // With --quiet the source line moves to standard error along with the error, so the message
  // still says which file it is about.
  EXPECT_EQ(r.err, "从: " + In("none.png") + "\n  错误: 文件不存在。\n");
}

TEST_F(CliRunTest, VersionNamesTheProgramAndItsVersion) {
  const CliResult r = RunCli({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "quorvane-cli 2.72\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(CliRunTest, UsageErrorsConvertNothing) {
  const std::string a = Put("a.png", MakePlasma(8, 8, 4), kFormatPng);
  // Covers an unknown option, values out of range or of the wrong kind, an option whose value is
  // missing, and a run without sources.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus", a},          {"--quality", "101", a}, {"--quality", "x", a},
      {"--format", "heic", a}, {"--resize", "big", a},  {a, "--width"},
      {"--rotate", "45", a},   {"--jobs", "-2", a},     {}};
  for (std::vector<std::string> args : cases) {
    // The valid --out goes in front so that it cannot disturb the case: appended after a trailing
    // "--width", it would be taken as that option's value. The loop variable is a copy because of
    // this insertion.
    args.insert(args.begin(), {"--out", dir.File("out")});
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.out, "");
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(r.err.rfind("quorvane-cli: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2);
  }
  EXPECT_EQ(CountFiles(dir.File("out")), 0u);
}

TEST_F(CliRunTest, FoldersAddTheirImagesSortedAndNamesAfterDoubleDashAreFiles) {
  fs::create_directory(In("sub"));
  // In byte order '-' (0x2D) comes before 'B' (0x42) and 'b' (0x62), which gives the order
  // expected below. The two names differing only in case need a case-sensitive file system.
  for (const char* name : {"b.png", "B.png", "sub/c.png", "-dash.png"})
    Put(name, MakePlasma(4, 4, 5), kFormatPng);
  std::ofstream(In("notes.txt")) << "x";
  const auto sources = [](const std::string& log) {
    std::vector<std::string> lines;
    const std::string prefix = "从: ";
    // Sizes are in bytes, and the prefix takes 5 in UTF-8. For "从: a.jpg\n" the line feed is at
    // 10, so 10 - 0 - 5 = 5 bytes are taken: "a.jpg".
    for (size_t p = 0; (p = log.find(prefix, p)) != std::string::npos; p += prefix.size())
      lines.push_back(log.substr(p + prefix.size(), log.find('\n', p) - p - prefix.size()));
    return lines;
  };
  const std::string out = dir.File("out");
  // The slash at the end of the folder must not be doubled in the logged paths.
  CliResult r = RunCli({"--out", out, "--on-exists", "overwrite", dir.File("in") + "/"});
  EXPECT_EQ(sources(r.out), (std::vector<std::string>{In("-dash.png"), In("B.png"), In("b.png")}));
  r = RunCli({"--recursive", "--out", out, "--on-exists", "overwrite", dir.File("in")});
  EXPECT_EQ(sources(r.out),
            (std::vector<std::string>{In("-dash.png"), In("B.png"), In("b.png"), In("sub/c.png")}));
  // A name that looks like an option is a file after "--".
  const std::string dash = "-dash.png";
  // The bare name resolves because the program runs inside "in"; the log shows it as it was given.
  r = RunCli({"--out", out, "--on-exists", "overwrite", "--", dash}, {}, {}, dir.File("in"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(sources(r.out), (std::vector<std::string>{dash}));
}

TEST_F(CliRunTest, StartsFromTheWindowsSavedOptions) {
  const std::string a = Put("a.jpg", MakePlasma(16, 12, 6), kFormatJpeg);
  fs::create_directories(dir.File("config/Dremmit"));
  // The temporary stream closes the file at the end of this statement, so the settings are on disk
  // before the program starts.
  std::ofstream(dir.File("config/Dremmit/quorvane.conf"))
      << "[Settings2]\nm_nFormatType=5\nm_bRename=1\nRenamePrefix=set_\nm_bResize=1\n"
         "m_nResizeType=3\nm_nWidth=10\nm_nHeight=5\n";
  const std::vector<std::pair<QString, QString>> env = {
      {"XDG_CONFIG_HOME", QString::fromStdString(dir.File("config"))}};
  CliResult r = RunCli({"--settings", "--out", dir.File("out"), a}, {}, env);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  CxImage png;
  ASSERT_TRUE(png.Load(Out("set_001.PNG"), kFormatPng)) << r.out;
  // The source is 16 x 12, so exactly 10 x 5 shows that both saved sizes were applied without
  // keeping the proportions.
  EXPECT_EQ(png.GetWidth(), 10u);
  EXPECT_EQ(png.GetHeight(), 5u);
  // Options on the command line win over the saved ones; without --settings
  // the saved ones are not used at all.
  r = RunCli({"--settings", "--format", "bmp", "--width", "4", "--out", dir.File("out"), a}, {},
             env);
  CxImage bmp;
  // The name still carries the saved prefix while format and width come from the command line:
  // options override one by one, not as a whole.
  ASSERT_TRUE(bmp.Load(Out("set_001.BMP"), kFormatBmp)) << r.out;
  EXPECT_EQ(bmp.GetWidth(), 4u);
  // The environment still leads to the saved options, so the unchanged name proves that they were
  // ignored rather than not found.
  r = RunCli({"--out", dir.File("out"), a}, {}, env);
  EXPECT_TRUE(fs::exists(Out("a.jpg")));
}

TEST_F(CliRunTest, AnswersTheFileExistsQuestionFromStandardInput) {
  const std::string a = Put("a.png", MakePlasma(8, 8, 7), kFormatPng);
  const std::string b = Put("b.png", MakePlasma(8, 8, 8), kFormatPng);
  const std::string out = dir.File("out");
  // These few bytes are no image. Finding them later proves a file was left alone, and a
  // successful decode proves it was replaced.
  ASSERT_TRUE(WriteFileBytes(Out("a.png"), {1, 2, 3}));
  ASSERT_TRUE(WriteFileBytes(Out("b.png"), {4, 5, 6}));
  const std::vector<std::string> run = {"--on-exists", "ask", "--out", out, "--rotate", "90", a, b};

  // "r" renames this once; the next file asks again and "c" cancels the run.
  CliResult r = RunCli(run, "r\nc\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(fs::exists(Out("a_001.png")));
  EXPECT_EQ(ReadFileBytes(Out("b.png")), (std::vector<uint8_t>{4, 5, 6}));
  // The second file has a source line but no destination line, because the run was cancelled at
  // its question. The questions themselves go to standard error and stay out of this log.
  EXPECT_EQ(r.out, "从: " + a + "\n  到: " + Out("a_001.png") + "\n从: " + b + "\n");
  EXPECT_NE(r.err.find("文件 \"" + Out("a.png") + "\" 已存在!"), std::string::npos) << r.err;

  // A capital letter keeps the choice for the rest of the run: one question.
  r = RunCli(run, "O\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  size_t questions = 0;
  for (size_t p = 0; (p = r.err.find("已存在!", p)) != std::string::npos; ++p) ++questions;
  EXPECT_EQ(questions, 1u);
  CxImage img;
  EXPECT_TRUE(img.Load(Out("b.png"), kFormatPng));

  // Nothing to read answers Cancel.
  r = RunCli(run, "");
  EXPECT_EQ(r.exitCode, 1);
  // The run stops at the first question, so b is not even logged.
  EXPECT_EQ(r.out, "从: " + a + "\n");
}

// A camera photo, stored 16 x 8 and shown 8 x 16 by its orientation tag.
TEST_F(CliRunTest, MetadataAndOrientationOptions) {
  const std::string a = In("camera.jpg");
  ASSERT_TRUE(WriteFileBytes(a, TaggedFile(MakePlasma(16, 8, 9), kFormatJpeg,
                                           {.orientation = 6, .camera = true, .keywords = {"k"}})));
  const std::string out = dir.File("out");
  // Every call overwrites the same camera.PNG, so the returned bytes belong to the latest run. The
  // exit status is checked here for all callers.
  const auto converted = [&](std::vector<std::string> options,
                             const std::vector<std::pair<QString, QString>>& env = {}) {
    options.insert(options.end(), {"--format", "png", "--on-exists", "overwrite", "--out", out, a});
    const CliResult r = RunCli(options, {}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ReadFileBytes(Out("camera.PNG"));
  };

  std::vector<uint8_t> png = converted({});
  EXPECT_EQ(DecodeBytes(png).GetWidth(), 8u);
  EXPECT_EQ(ReadTags(png).Exif("Exif.Image.Model"), kModel);
  // The pixels are already turned, so the tag must go back to 1; keeping 6 would make a viewer
  // turn the picture a second time.
  EXPECT_EQ(ReadTags(png).Exif("Exif.Image.Orientation"), "1");

  // --verbose says what became of the metadata, after the file's log lines.
  const CliResult verbose =
      RunCli({"--verbose", "--format", "png", "--on-exists", "overwrite", "--out", out, a});
  EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
  EXPECT_NE(
      verbose.out.find("  到: " + Out("camera.PNG") +
                       "\n  metadata: EXIF patched (orientation reset to 1, pixel size set to "
                       "8 x 16); IPTC carried (1 dataset from an APP13 segment)\n"),
      std::string::npos)
      << verbose.out;

  png = converted({"--strip-metadata", "--no-auto-orient"});
  // Without automatic orientation the picture keeps its stored width of 16.
  EXPECT_EQ(DecodeBytes(png).GetWidth(), 16u);
  EXPECT_TRUE(ReadTags(png).exif.empty());
  EXPECT_TRUE(ReadTags(png).keywords.empty());

  // The window's "KeepMetadata" counts with --settings.
  fs::create_directories(dir.File("config/Dremmit"));
  std::ofstream(dir.File("config/Dremmit/quorvane.conf")) << "[Settings2]\nKeepMetadata=0\n";
  png =
      converted({"--settings"}, {{"XDG_CONFIG_HOME", QString::fromStdString(dir.File("config"))}});
  // The saved option drops the metadata only; the picture is still turned upright, from 16 wide to
  // 8.
  EXPECT_EQ(DecodeBytes(png).GetWidth(), 8u);
  EXPECT_TRUE(ReadTags(png).exif.empty());
}

// A file that needs more than the whole budget is converted all the same,
// alone, and standard error says so.
TEST_F(CliRunTest, AFileOverTheMemoryBudgetIsConvertedAloneAndSaysSo) {
  // Even at one byte a pixel, 1200 x 1000 makes 1,200,000 bytes, more than the 1,048,576 of the 1
  // MiB budget.
  const std::string a = Put("a.bmp", MakePlasma(1200, 1000, 3), kFormatBmp);
  const CliResult r =
      RunCli({"--quiet", "--memory-budget", "1", "--format", "PNG", "--out", dir.File("out"), a});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The amount needed is left open and only the text around it is checked. The notice appears
  // despite --quiet and does not change the exit status.
  EXPECT_TRUE(r.err.starts_with("quorvane-cli: " + a + ": needs ")) << r.err;
  EXPECT_TRUE(r.err.ends_with(" MiB, more than the memory budget of 1 MiB; converted alone\n"))
      << r.err;
  CxImage png;
  EXPECT_TRUE(png.Load(Out("a.PNG"), kFormatPng));
}
