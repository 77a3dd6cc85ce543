// The command line over whole folder trees: the destination it creates,
// trees mirrored under it, kept dates, and one run split into shards.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "image/cx_image.h"
#include "temp_dir.h"
#include "test_images.h"

namespace fs = std::filesystem;

namespace {

// Runs the converter with its arguments passed byte for byte.
ChildResult Cli(std::vector<std::string> args) {
  args.insert(args.begin(), QV_CLI_PATH);
  return RunProgram(Program{args, {}, {}}, ChildLimits{});
}

// Every file below a folder by its path relative to it, with its bytes.
std::map<std::string, std::vector<uint8_t>> TreeOf(const std::string& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file())
      files[fs::relative(e.path(), folder).string()] = ReadFileBytes(e.path().string());
  return files;
}

// The "从: " lines of a log, in order.
std::vector<std::string> SourceLines(const std::string& log) {
  std::vector<std::string> lines;
  const std::string prefix = "从: ";
  for (size_t p = 0; (p = log.find(prefix, p)) != std::string::npos; p += prefix.size())
    lines.push_back(log.substr(p, log.find('\n', p) - p));
  return lines;
}

std::vector<std::string> NamesOf(const std::map<std::string, std::vector<uint8_t>>& tree) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : tree) names.push_back(name);
  return names;
}

class CliTreeRunTest : public ::testing::Test {
 protected:
  // A photo of its own content at a path below the temporary folder.
  std::string Put(const std::string& name, uint32_t seed, uint32_t type = kFormatJpeg) {
    std::string path = dir.File(name);
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_TRUE(WriteFileBytes(path, EncodeToBytes(MakePlasma(24, 16, seed), type)));
    return path;
  }
  // Two levels with the same name in three folders.
  void PutTree() {
    Put("x/a.jpg", 1);
    Put("x/deep/a.jpg", 2);
    Put("y/a.jpg", 3);
  }

  TempDir dir;
};

}  // namespace

TEST_F(CliTreeRunTest, TheDestinationIsCreatedWithItsParents) {
  const std::string a = Put("a.jpg", 1);
  const std::string out = dir.File("new/deeper/out");
  const ChildResult r = Cli({"--format", "PNG", "--out", out, a});
  EXPECT_TRUE(r.Exited(0)) << r.errors;
  EXPECT_EQ(NamesOf(TreeOf(out)), std::vector<std::string>{"a.PNG"});
}

TEST_F(CliTreeRunTest, ADestinationThatCannotBeMadeStopsTheRunBeforeItStarts) {
  const std::string a = Put("a.jpg", 1);
  ASSERT_TRUE(WriteFileBytes(dir.File("file"), {1}));
  for (const std::string& out : {dir.File("file"), dir.File("file/sub")}) {
    SCOPED_TRACE(out);
    const ChildResult r = Cli({"--format", "PNG", "--out", out, a});
    EXPECT_TRUE(r.Exited(2)) << r.Describe();
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors,
              "quorvane-cli: cannot create the destination folder " + out + ": Not a directory\n");
  }
  EXPECT_EQ(NamesOf(TreeOf(dir.Path())), (std::vector<std::string>{"a.jpg", "file"}));
}

TEST_F(CliTreeRunTest, RecursiveRunsMirrorEachTreeUnderItsFoldersName) {
  PutTree();
  const std::string out = dir.File("out");
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> outputs;
  };
  // Running numbers count over the whole run in list order.
  const Case cases[] = {
      {{}, {"x/a.PNG", "x/deep/a.PNG", "y/a.PNG"}},
      {{"--rename", "--prefix", "p"}, {"x/deep/p002.PNG", "x/p001.PNG", "y/p003.PNG"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(out);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--recursive", "--format", "PNG", "--out", out, dir.File("x"),
                             dir.File("y") + "/"});
    const ChildResult r = Cli(args);
    EXPECT_TRUE(r.Exited(0)) << r.errors;
    const auto tree = TreeOf(out);
    EXPECT_EQ(NamesOf(tree), c.outputs);
    // Three different pictures, none written over another.
    for (const auto& [name, bytes] : tree) {
      CxImage image;
      ASSERT_TRUE(image.Decode(bytes.data(), bytes.size(), kFormatPng)) << name;
      for (const auto& [other, otherBytes] : tree) {
        if (other != name) {
          EXPECT_NE(bytes, otherBytes) << name << " " << other;
        }
      }
    }
  }
}

TEST_F(CliTreeRunTest, KeepDatesGivesEveryOutputItsSourcesTime) {
  const std::string a = Put("in/a.jpg", 1);
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20) +
                   std::chrono::nanoseconds(123456789);
  fs::last_write_time(a, old);
  const std::string out = dir.File("out");
  struct Case {
    std::vector<std::string> options;
    std::string output;
  };
  const Case cases[] = {
      {{"--format", "PNG"}, "a.PNG"},               // converted
      {{"--rename", "--prefix", "c"}, "c001.jpg"},  // copied: only the name changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    for (const bool keep : {false, true}) {
      std::vector<std::string> args = c.options;
      args.insert(args.end(), {"--on-exists", "overwrite", "--out", out, a});
      if (keep) args.emplace_back("--keep-dates");
      const ChildResult r = Cli(args);
      ASSERT_TRUE(r.Exited(0)) << r.errors;
      const auto written = fs::last_write_time(out + "/" + c.output);
      if (keep) {
        EXPECT_EQ(written, old);
      } else {
        EXPECT_GT(written, old + std::chrono::hours(24));
      }
    }
  }
}

TEST_F(CliTreeRunTest, ThreeShardsTogetherWriteExactlyTheFilesOfOneRun) {
  // Ten files over a tree. An unreadable one in the first part and a file
  // argument that does not exist take no running number, so the later parts
  // must count them out.
  Put("x/0.jpg", 0);
  ASSERT_TRUE(WriteFileBytes(dir.File("x/00.jpg"), {'n', 'o', 't'}));
  for (uint32_t i = 1; i < 4; ++i) Put("x/" + std::to_string(i) + ".jpg", i);
  Put("x/deep/a.png", 10, kFormatPng);
  Put("x/deep/b.bmp", 11, kFormatBmp);
  Put("y/a.jpg", 12);
  Put("y/z.tif", 13, kFormatTiff);
  const std::vector<std::string> run = {
      "--recursive", "--rename", "--prefix",    "p_",        "--format",    "JPG",
      "--quality",   "80",       "--resize",    "fit",       "--width",     "12",
      "--height",    "12",       "--on-exists", "overwrite", dir.File("x"), dir.File("missing.jpg"),
      dir.File("y")};
  const auto runInto = [&](const std::string& out, std::vector<std::string> extra) {
    std::vector<std::string> args = {"--out", out};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), run.begin(), run.end());
    return Cli(args);
  };

  const ChildResult whole = runInto(dir.File("one"), {});
  ASSERT_TRUE(whole.Exited(1)) << whole.errors;  // the two failures
  const auto expected = TreeOf(dir.File("one"));
  EXPECT_EQ(NamesOf(expected),
            (std::vector<std::string>{"x/deep/p_005.JPG", "x/deep/p_006.JPG", "x/p_001.jpg",
                                      "x/p_002.jpg", "x/p_003.jpg", "x/p_004.jpg", "y/p_007.jpg",
                                      "y/p_008.JPG"}));

  std::string logs;
  for (const char* shard : {"1/3", "2/3", "3/3"}) {
    const ChildResult part = runInto(dir.File("parts"), {"--shard", shard});
    EXPECT_TRUE(part.exitCode == 0 || part.exitCode == 1) << part.Describe();
    logs += part.output;
  }
  EXPECT_EQ(TreeOf(dir.File("parts")), expected);
  // Together the parts took each file once, in order, and each says which.
  EXPECT_EQ(SourceLines(logs), SourceLines(whole.output));
  for (const char* summary :
       {"分片 1/3: 全部 10 个文件中的第 1 至 3 个。", "分片 2/3: 全部 10 个文件中的第 4 至 6 个。",
        "分片 3/3: 全部 10 个文件中的第 7 至 10 个。"})
    EXPECT_NE(logs.find(summary), std::string::npos) << summary << "\n" << logs;

  // A part run again overwrites its files with the same bytes.
  const ChildResult again = runInto(dir.File("parts"), {"--shard", "2/3"});
  EXPECT_TRUE(again.Exited(0)) << again.Describe();
  EXPECT_EQ(TreeOf(dir.File("parts")), expected);
}

TEST_F(CliTreeRunTest, AShardThatIsNotAPartIsAUsageErrorBeforeAnyWork) {
  const std::string a = Put("a.jpg", 1);
  for (const char* shard : {"0/3", "4/3", "a/b"}) {
    const ChildResult r = Cli({"--shard", shard, "--out", dir.File("out"), a});
    EXPECT_TRUE(r.Exited(2)) << shard << " " << r.Describe();
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors.rfind("quorvane-cli: --shard needs K/N", 0), 0u) << r.errors;
  }
  EXPECT_FALSE(fs::exists(dir.File("out")));
}

TEST_F(CliTreeRunTest, NamesThatAreNotUtf8AreKeptByteForByte) {
  const std::string source = Put("d\xff/caf\xe9.jpg", 1);
  const std::string out = dir.File("out");
  const ChildResult r = Cli({"--recursive", "--format", "PNG", "--out", out, dir.File("d\xff")});
  EXPECT_TRUE(r.Exited(0)) << r.errors;
  const std::string output = out + "/d\xff/caf\xe9.PNG";
  EXPECT_TRUE(fs::exists(output));
  EXPECT_NE(r.output.find("从: " + source + "\n  到: " + output + "\n"), std::string::npos)
      << r.output;
}
