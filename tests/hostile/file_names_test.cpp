#include <gtest/gtest.h>

#include <filesystem>

#include "child_process.h"
#include "image/cx_image.h"
#include "temp_dir.h"
#include "test_images.h"

namespace fs = std::filesystem;

namespace {

// Names a shell, an option parser or a fixed buffer could trip over. On
// POSIX a backslash is part of a name, not a separator.
std::vector<std::string> AwkwardNames() {
  return {
      "with space.jpg",
      "  spaces around  .jpg",
      "中文 图片.jpg",
      "-dash.jpg",
      "--format",
      "--",
      "-",
      "quote\"double.jpg",
      "quote'single.jpg",
      "back\\slash.jpg",
      "star*?[x].jpg",
      "semi;colon$HOME&.jpg",
      "dots...jpg",
      std::string(251, 'n') + ".jpg",  // 255 bytes, the most a name may hold
      [] {
        std::string chinese;
        for (int i = 0; i < 83; ++i) chinese += "图";  // 249 bytes
        return chinese + ".jpg";
      }(),
  };
}

// The output a name gets with --format PNG: its extension replaced, or ".PNG" added.
std::string OutputName(const std::string& name) {
  const size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && name.substr(dot) == ".jpg";
  return (hasExtension ? name.substr(0, dot) : name) + ".PNG";
}

struct Converted {
  ChildResult run;
  std::string log;
};

Converted ConvertInFolder(const std::string& folder, const std::string& out,
                          const std::vector<std::string>& names, const std::string& home) {
  Program cli{{QV_CLI_PATH, "--format", "PNG", "--out", out, "--on-exists", "rename", "--"},
              {"HOME=" + home},
              folder};
  cli.argv.insert(cli.argv.end(), names.begin(), names.end());
  Converted c{RunProgram(cli, ChildLimits{}), {}};
  c.log = c.run.output;
  return c;
}

}  // namespace

// Every awkward name, given as it is after "--" from its own folder, is a
// file: each converts, its output takes its name, and its log line shows it
// byte for byte.
TEST(FileNames, AwkwardNamesConvertAndNeverCountAsOptions) {
  TempDir dir;
  fs::create_directory(dir.File("in"));
  fs::create_directory(dir.File("out"));
  const std::vector<std::string> names = AwkwardNames();
  for (size_t i = 0; i < names.size(); ++i)
    ASSERT_TRUE(MakePlasma(8 + static_cast<uint32_t>(i), 8, 1)
                    .Save(dir.File("in/" + names[i]), kFormatJpeg))
        << names[i];
  const Converted c = ConvertInFolder(dir.File("in"), dir.File("out"), names, dir.Path());
  EXPECT_TRUE(c.run.Exited(0)) << c.run.Describe() << "\n" << c.log;
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_NE(c.log.find("从: " + names[i] + "\n"), std::string::npos);
    const std::string output = dir.File("out/" + OutputName(names[i]));
    EXPECT_NE(c.log.find("  到: " + output + "\n"), std::string::npos);
    CxImage written;
    ASSERT_TRUE(written.Load(output, kFormatPng));
    EXPECT_EQ(written.GetWidth(), 8 + i);
  }
}

// A path far beyond the 260 bytes of the original platform's buffers, in
// folders and out of them, is neither cut nor refused.
TEST(FileNames, LongPathsConvert) {
  TempDir dir;
  std::string deep = dir.Path();
  for (int level = 0; level < 6; ++level)
    deep += "/" + std::string(200, static_cast<char>('a' + level));
  fs::create_directories(deep + "/in");
  fs::create_directories(deep + "/out");
  const std::string name = std::string(200, 'x') + ".jpg";
  ASSERT_TRUE(MakePlasma(12, 9, 2).Save(deep + "/in/" + name, kFormatJpeg));
  ASSERT_GT(deep.size(), 1200u);
  const Converted c =
      ConvertInFolder(deep + "/in", deep + "/out", {deep + "/in/" + name}, dir.Path());
  EXPECT_TRUE(c.run.Exited(0)) << c.run.Describe() << "\n" << c.log;
  CxImage written;
  EXPECT_TRUE(written.Load(deep + "/out/" + OutputName(name), kFormatPng));
}
