// A run under a memory budget converts exactly what a run of one file at a
// time does, whatever the budget; a file larger than the budget is converted
// alone, and the owner hears of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>

#include "codecs/cx_image_gif.h"
#include "conversion_worker.h"
#include "recording_owner.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kManyThreads = 8;

struct Outcome {
  std::string log;
  std::vector<std::string> results;
  std::vector<uint64_t> overBudget;
  std::map<std::string, std::vector<uint8_t>> files;  // every file left in "out", by name
};

// JPEG, PNG, TIFF and BMP stills and a GIF animation, turned, fitted and
// renamed with numbers.
class BudgetRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir.File("in"));
    Save("a.jpg", MakePlasma(120, 90, 1), kFormatJpeg);
    Save("b.png", MakePlasma(64, 80, 2), kFormatPng);
    Save("c.tif", MakePlasma(90, 60, 3), kFormatTiff);
    Save("d.bmp", MakeGreyImage(50, 40, 4), kFormatBmp);
    std::vector<CxImage> frames;
    for (uint32_t f = 0; f < 3; ++f) frames.push_back(MakePaletteImage(30, 20, 8, 5 + f));
    CxImageGIF codec;
    ASSERT_TRUE(WriteFileBytes(dir.File("in/e.gif"), EncodeAnimation(codec, frames, false)));
    job.sources.push_back(dir.File("in/e.gif"));
    job.options.SetRename(true);
    job.options.szPrefix = "pic_";
    job.options.nStartNumber = 1;
    job.options.SetResize(true);
    job.options.nResizeType = ResizeMode::FitWithin;
    job.options.nWidth = 48;
    job.options.nHeight = 48;
    job.options.SetRotate(true);
    job.options.nRotateType = RotateType::Right90;
    job.options.nOverwrite = OverwritePolicy::AutoRename;
  }

  void Save(const std::string& name, const CxImage& image, uint32_t type) {
    ASSERT_TRUE(image.Save(dir.File(std::string("in/") + name), type));
    job.sources.push_back(dir.File(std::string("in/") + name));
  }

  Outcome Run(unsigned threads, uint64_t budget) {
    TempDir out;
    ConversionJob copy = job;
    copy.options.szOutDir = out.Path();
    copy.nMemoryBudget = budget;
    RecordingOwner owner;
    std::atomic<bool> stop{false};
    EXPECT_EQ(ConvertThreadProc(copy, owner, stop, threads), 0);
    Outcome outcome;
    for (const std::string& path : owner.results)
      outcome.results.push_back(fs::path(path).filename().string());
    // The log without the folder, which differs between runs.
    for (size_t at = 0, next; at < owner.log.size(); at = next + out.Path().size()) {
      next = std::min(owner.log.find(out.Path(), at), owner.log.size());
      outcome.log.append(owner.log, at, next - at);
      if (next < owner.log.size()) outcome.log += "<out>";
    }
    outcome.overBudget = owner.overBudget;
    for (const auto& entry : fs::directory_iterator(out.Path()))
      outcome.files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
    return outcome;
  }

  void ExpectAnyBudgetLikeOneAtATime() {
    const Outcome alone = Run(1, 0);
    ASSERT_EQ(alone.results.size(), job.sources.size());
    EXPECT_TRUE(alone.overBudget.empty());
    for (const uint64_t budget : {uint64_t{1}, uint64_t{6} << 20, uint64_t{0}}) {
      SCOPED_TRACE(budget);
      const Outcome many = Run(kManyThreads, budget);
      EXPECT_EQ(many.log, alone.log);
      EXPECT_EQ(many.results, alone.results);
      ASSERT_EQ(many.files.size(), alone.files.size()) << "a temporary was left, or a file lost";
      for (const auto& [name, bytes] : alone.files) {
        const auto it = many.files.find(name);
        ASSERT_NE(it, many.files.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs";
      }
      // A budget of one byte: every file is over it and says so, in order.
      if (budget == 1) {
        EXPECT_EQ(many.overBudget.size(), job.sources.size());
      } else if (budget == 0) {
        EXPECT_TRUE(many.overBudget.empty());
      }
    }
  }

  TempDir dir;
  ConversionJob job;
};

}  // namespace

TEST_F(BudgetRun, AnyBudgetGivesTheFilesOfARunOfOneFileAtATime) { ExpectAnyBudgetLikeOneAtATime(); }

// Without the turn the JPEG streams, a band of rows at a time, beside files
// on the frame path.
TEST_F(BudgetRun, StreamedFilesToo) {
  job.options.SetRotate(false);
  job.options.szFormat = "JPG";
  ExpectAnyBudgetLikeOneAtATime();
}
