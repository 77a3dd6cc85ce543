#include <gtest/gtest.h>

#include <filesystem>

#include "child_process.h"
#include "codecs/format_names.h"
#include "image/cx_image.h"
#include "temp_dir.h"
#include "test_images.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSide = 2500;  // a BMP of 18 MiB: its write takes a while
const std::vector<uint8_t> kOldBytes = {'o', 'l', 'd'};

bool IsTemporary(const std::string& name) { return name.find(".qvtmp-") != std::string::npos; }

}  // namespace

// The converter is killed (SIGKILL) while it writes the second of three large
// outputs, the second replacing an old file. Afterwards every output name
// holds a complete image or the old file, or nothing; the sources are as they
// were; and what is left of the write is a hidden temporary that no one would
// take for an output. One job: with several, the later outputs are written
// beside the first and renamed right after it, too soon to be interrupted.
TEST(KilledRun, KillWhileWritingLeavesNoPartialOutput) {
  TempDir dir;
  fs::create_directory(dir.File("in"));
  fs::create_directory(dir.File("out"));
  std::vector<std::string> sources;
  std::vector<std::vector<uint8_t>> sourceBytes;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    sources.push_back(dir.File(std::string("in/") + name));
    ASSERT_TRUE(MakePlasma(kSide, kSide, static_cast<uint32_t>(sources.size()))
                    .Save(sources.back(), kFormatJpeg));
    sourceBytes.push_back(ReadFileBytes(sources.back()));
  }
  ASSERT_TRUE(WriteFileBytes(dir.File("out/b.BMP"), kOldBytes));

  // Kill once the first output is in place and a temporary has bytes in it.
  uint64_t partialBytes = 0;
  const KillCondition midWrite = [&] {
    if (!fs::exists(dir.File("out/a.BMP"))) return false;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir.File("out"), ec))
      if (IsTemporary(e.path().filename().string()) &&
          (partialBytes = fs::file_size(e.path(), ec)) > 0 && !ec)
        return true;
    return false;
  };
  Program cli{{QV_CLI_PATH, "--jobs", "1", "--format", "BMP", "--out", dir.File("out"),
               "--on-exists", "overwrite", "--"},
              {"HOME=" + dir.File("in")},
              {}};
  cli.argv.insert(cli.argv.end(), sources.begin(), sources.end());
  ChildLimits limits;
  if (UnderAddressSanitizer()) limits.memoryBytes = 3ull << 30;
  const ChildResult run = RunProgram(cli, limits, midWrite);
  ASSERT_TRUE(run.killedOnRequest)
      << "the run ended before a write could be interrupted: " << run.Describe();
  EXPECT_EQ(run.signal, SIGKILL);
  RecordProperty("bytes_written_when_killed", static_cast<int>(partialBytes));

  for (const char* name : {"a.BMP", "b.BMP", "c.BMP"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.File(std::string("out/") + name);
    if (!fs::exists(path)) continue;
    if (std::string(name) == "b.BMP" && ReadFileBytes(path) == kOldBytes) continue;
    CxImage written;
    ASSERT_TRUE(written.Load(path, kFormatBmp)) << "partial output";
    EXPECT_EQ(written.GetWidth(), kSide);
    EXPECT_EQ(written.GetHeight(), kSide);
  }
  EXPECT_TRUE(fs::exists(dir.File("out/a.BMP")));
  for (size_t i = 0; i < sources.size(); ++i)
    EXPECT_EQ(ReadFileBytes(sources[i]), sourceBytes[i]) << sources[i];
  for (const auto& e : fs::directory_iterator(dir.File("out"))) {
    const std::string name = e.path().filename().string();
    if (name == "a.BMP" || name == "b.BMP" || name == "c.BMP") continue;
    EXPECT_TRUE(IsTemporary(name) && name[0] == '.') << name;
    const std::string ext = name.substr(name.rfind('.') + 1);
    EXPECT_EQ(FormatTypeFromExt(ext), kFormatUnknown) << name << " looks like an image";
  }
}
