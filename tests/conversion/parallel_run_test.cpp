// A run on many threads must be indistinguishable from a run of one file at
// a time: the same log, questions, progress, results and files, also when
// sources change under the run, and when it is stopped or cancelled.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "codecs/cx_image_gif.h"
#include "conversion_worker.h"
#include "image/cx_image.h"
#include "recording_owner.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

namespace fs = std::filesystem;

// More threads than a small run has files, on any machine.
constexpr unsigned kManyThreads = 8;
constexpr const char* kFolderMark = "<dir>";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::vector<uint8_t> Animation(uint32_t seed) {
  std::vector<CxImage> frames;
  for (uint32_t f = 0; f < 3; ++f) {
    frames.push_back(MakePaletteImage(24, 18, 8, seed + f));
    frames.back().SetFrameDelay(5);
  }
  CxImageGIF codec;
  std::vector<uint8_t> bytes = EncodeAnimation(codec, frames, false);
  EXPECT_FALSE(bytes.empty());
  return bytes;
}

// One fixture folder: its files are made by the scenario, its run recorded.
class Folder {
 public:
  std::string Path(const std::string& name) const { return m_dir.File(name); }
  const std::string& Root() const { return m_dir.Path(); }

  void Save(const std::string& name, const CxImage& image, uint32_t type) const {
    EXPECT_TRUE(image.Save(Path(name), type)) << name;
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    EXPECT_TRUE(WriteFileBytes(Path(name), bytes)) << name;
  }

 private:
  TempDir m_dir;
};

// What a scenario sets up and how it acts during the run.
struct Scenario {
  // Makes the files and lists the sources; job.options start as the defaults.
  std::function<void(const Folder&, ConversionJob&)> setUp;
  std::deque<FileExistsAnswer> answers;
  // Called with each log text; may change files or request a stop.
  std::function<void(const std::string&, const Folder&, std::atomic<bool>&)> onLog;
};

// Everything a run left behind, with its folder written as kFolderMark.
struct RunRecord {
  std::string log;
  std::vector<std::string> results;
  std::vector<std::string> questions;
  std::vector<int> progress;
  std::vector<int> completions;
  int statusCalls = 0;
  std::string summary;
  int32_t nextNumber = 0;
  std::map<std::string, std::vector<uint8_t>> files;  // every file, by relative path
};

RunRecord RunScenario(const Scenario& scenario, unsigned threads) {
  Folder folder;
  ConversionJob job;
  scenario.setUp(folder, job);
  RecordingOwner owner;
  owner.answers = scenario.answers;
  std::atomic<bool> stop{false};
  if (scenario.onLog)
    owner.onLog = [&](const std::string& text) { scenario.onLog(text, folder, stop); };
  EXPECT_EQ(ConvertThreadProc(job, owner, stop, threads), 0);

  const std::string& root = folder.Root();
  RunRecord r;
  r.log = Replace(owner.log, root, kFolderMark);
  for (const std::string& path : owner.results)
    r.results.push_back(Replace(path, root, kFolderMark));
  for (const std::string& q : owner.questions) r.questions.push_back(Replace(q, root, kFolderMark));
  r.progress = owner.progress;
  r.completions = owner.completions;
  r.statusCalls = owner.statusCalls;
  r.summary = job.strSummary;
  r.nextNumber = job.options.nStartNumber;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      r.files[fs::relative(entry.path(), root).string()] = ReadFileBytes(entry.path().string());
  return r;
}

// Runs the scenario with one thread and with many; both records must agree
// in every part. Returns the many-thread record for further checks.
RunRecord ExpectSameAsOneThread(const Scenario& scenario) {
  const RunRecord one = RunScenario(scenario, 1);
  RunRecord many = RunScenario(scenario, kManyThreads);
  EXPECT_EQ(many.log, one.log);
  EXPECT_EQ(many.results, one.results);
  EXPECT_EQ(many.questions, one.questions);
  EXPECT_EQ(many.progress, one.progress);
  EXPECT_EQ(many.completions, one.completions);
  EXPECT_EQ(many.statusCalls, one.statusCalls);
  EXPECT_EQ(many.summary, one.summary);
  EXPECT_EQ(many.nextNumber, one.nextNumber);
  std::vector<std::string> oneNames, manyNames;
  for (const auto& [name, bytes] : one.files) oneNames.push_back(name);
  for (const auto& [name, bytes] : many.files) manyNames.push_back(name);
  EXPECT_EQ(manyNames, oneNames);
  for (const auto& [name, bytes] : one.files) {
    const auto it = many.files.find(name);
    if (it == many.files.end()) continue;
    EXPECT_TRUE(it->second == bytes) << name << " differs";
  }
  return many;
}

std::vector<uint8_t> CutInHalf(std::vector<uint8_t> bytes) {
  bytes.resize(bytes.size() / 2);
  return bytes;
}

LogFont StampFont() {
  LogFont font;
  font.lfHeight = -10;
  return font;
}

// Sources in "in", outputs renamed n001, n002, ... into "out", where two of the
// names exist already; one source is missing, one is cut short, one vanishes
// and one appears while the run goes on; a watermark on every image.
TEST(ParallelRun, MixedFolderMatchesOneThread) {
  static const LogFont font = StampFont();
  Scenario s;
  s.setUp = [](const Folder& f, ConversionJob& job) {
    fs::create_directory(f.Path("in"));
    fs::create_directory(f.Path("out"));
    f.Save("in/a.jpg", MakePlasma(64, 48, 1), kFormatJpeg);
    f.Save("in/b.png", MakePlasma(40, 60, 2), kFormatPng);
    f.Write("in/bad.jpg", CutInHalf(EncodeToBytes(MakePlasma(64, 48, 3), kFormatJpeg)));
    f.Write("in/anim.gif", Animation(4));
    f.Save("in/c.tif", MakePlasma(50, 50, 5), kFormatTiff);
    f.Save("in/gone.bmp", MakePlasma(30, 20, 6), kFormatBmp);
    f.Save("in/d.bmp", MakeGreyImage(36, 24, 7), kFormatBmp);
    f.Write("out/n001.jpg", {'o', 'l', 'd'});
    f.Write("out/n004.tif", {'o', 'l', 'd'});
    for (const char* name : {"a.jpg", "b.png", "missing.jpg", "bad.jpg", "anim.gif", "c.tif",
                             "gone.bmp", "late.bmp", "d.bmp"})
      job.sources.push_back(f.Path(std::string("in/") + name));
    job.options.szOutDir = f.Path("out");
    job.options.SetRename(true);
    job.options.szPrefix = "n";
    job.options.nStartNumber = 1;
    job.options.SetResize(true);
    job.options.nResizeType = ResizeMode::FitWithin;
    job.options.nWidth = 32;
    job.options.nHeight = 32;
    job.options.SetStamp(true);
    job.options.szStampText = "Q";
    job.options.crStampColor = MakeColorRef(255, 255, 0);
    job.options.pStampFont = &font;
    job.options.nOverwrite = OverwritePolicy::Ask;
  };
  s.answers = {{OverwritePolicy::AutoRename, false}, {OverwritePolicy::Overwrite, false}};
  s.onLog = [](const std::string& text, const Folder& f, std::atomic<bool>&) {
    if (text.find("b.png") == std::string::npos) return;
    fs::remove(f.Path("in/gone.bmp"));
    f.Save("in/late.bmp", MakePlasma(44, 22, 8), kFormatBmp);
  };
  const RunRecord many = ExpectSameAsOneThread(s);
  EXPECT_EQ(many.questions.size(), 2u);
  EXPECT_EQ(many.summary, "\r\n总计文件: 9; 已转换: 6; 错误: 3。");
  EXPECT_EQ(many.files.count("out/n001_001.jpg"), 1u);
  EXPECT_GT(many.files.at("out/n004.tif").size(), 3u) << "overwritten";
  EXPECT_EQ(many.files.count("out/n005.bmp"), 1u) << "the source that appeared is converted";
}

// Destination is the source folder: x.bmp's output x.PNG replaces the source
// x.PNG before its turn, so x.PNG must be converted from the new bytes.
TEST(ParallelRun, SourceReplacedByAnEarlierOutputIsReadAgain) {
  Scenario s;
  s.setUp = [](const Folder& f, ConversionJob& job) {
    f.Save("x.bmp", MakePlasma(64, 48, 1), kFormatBmp);
    f.Save("x.PNG", MakePlasma(48, 64, 2), kFormatPng);
    f.Save("y.jpg", MakePlasma(40, 40, 3), kFormatJpeg);
    f.Save("y.PNG", MakePlasma(10, 10, 4), kFormatPng);
    f.Write("z.gif", Animation(5));
    for (const char* name : {"x.bmp", "x.PNG", "y.jpg", "y.PNG", "z.gif"})
      job.sources.push_back(f.Path(name));
    job.options.szFormat = "PNG";
    job.options.SetResize(true);
    job.options.nResizeType = ResizeMode::FitWithin;
    job.options.nWidth = 32;
    job.options.nHeight = 32;
    job.options.nOverwrite = OverwritePolicy::Ask;
  };
  s.answers = {{OverwritePolicy::Overwrite, true}};
  const RunRecord many = ExpectSameAsOneThread(s);
  ASSERT_EQ(many.files.count("x.PNG"), 1u);
  CxImage written;
  const std::vector<uint8_t>& bytes = many.files.at("x.PNG");
  ASSERT_TRUE(written.Decode(bytes.data(), bytes.size(), kFormatPng));
  EXPECT_EQ(written.GetWidth(), 32u) << "made from x.bmp's output, not the old x.png";
  EXPECT_EQ(written.GetHeight(), 24u);
}

TEST(ParallelRun, AutoRenameInTheSourceFolderMatchesOneThread) {
  Scenario s;
  s.setUp = [](const Folder& f, ConversionJob& job) {
    f.Save("a.jpg", MakePlasma(30, 20, 1), kFormatJpeg);
    f.Save("a.bmp", MakePlasma(20, 30, 2), kFormatBmp);
    f.Save("b.jpg", MakePlasma(25, 25, 3), kFormatJpeg);
    f.Save("b_001.bmp", MakePlasma(8, 8, 4), kFormatBmp);
    for (const char* name : {"a.jpg", "a.bmp", "b.jpg", "b_001.bmp"})
      job.sources.push_back(f.Path(name));
    job.options.szFormat = "BMP";
    job.options.SetRotate(true);
    job.options.nRotateType = RotateType::Right90;
    job.options.nOverwrite = OverwritePolicy::AutoRename;
  };
  const RunRecord many = ExpectSameAsOneThread(s);
  EXPECT_EQ(many.summary, "\r\n总计文件: 4; 已转换: 4; 错误: 0。");
}

// Twelve sources into "out"; the owner asks for a stop on the fifth.
Scenario TwelveSources() {
  Scenario s;
  s.setUp = [](const Folder& f, ConversionJob& job) {
    fs::create_directory(f.Path("out"));
    for (int i = 0; i < 12; ++i) {
      // Appended piece by piece: GCC 12 at -O3 takes "s" + ... + ".bmp" for
      // an overlapping copy (-Wrestrict).
      std::string name = "s";
      name += std::to_string(10 + i);
      name += ".bmp";
      f.Save(name, MakePlasma(48, 36, static_cast<uint32_t>(i)), kFormatBmp);
      job.sources.push_back(f.Path(name));
    }
    job.options.szOutDir = f.Path("out");
    job.options.szFormat = "PNG";
    job.options.SetRotate(true);
    job.options.nRotateType = RotateType::Turn180;
  };
  return s;
}

TEST(ParallelRun, StopReportsNothingMoreAndDropsTheWorkAhead) {
  Scenario s = TwelveSources();
  s.onLog = [](const std::string& text, const Folder&, std::atomic<bool>& stop) {
    if (text.find("s14.bmp") != std::string::npos) stop.store(true);
  };
  const RunRecord many = ExpectSameAsOneThread(s);
  EXPECT_TRUE(many.log.ends_with("s14.bmp\r\n")) << many.log;
  EXPECT_TRUE(many.completions.empty());
  EXPECT_EQ(many.results.size(), 4u);
  EXPECT_EQ(many.files.size(), 12u + 4u) << "sources and the four outputs, nothing else";
}

TEST(ParallelRun, CancelEndsTheRunAndDropsTheWorkAhead) {
  Scenario s = TwelveSources();
  const auto makeSources = s.setUp;
  s.setUp = [makeSources](const Folder& f, ConversionJob& job) {
    makeSources(f, job);
    f.Write("out/s13.PNG", {'o', 'l', 'd'});
    job.options.nOverwrite = OverwritePolicy::Ask;
  };
  s.answers = {{std::nullopt, false}};
  const RunRecord many = ExpectSameAsOneThread(s);
  EXPECT_TRUE(many.log.ends_with("s13.bmp\r\n")) << many.log;
  EXPECT_EQ(many.completions, std::vector<int>{1});
  EXPECT_EQ(many.results.size(), 3u);
  EXPECT_EQ(many.files.size(), 12u + 4u) << "sources, three outputs and the old s13.PNG";
}

}  // namespace
