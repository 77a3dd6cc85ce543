#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "child_process.h"
#include "hostile_corpus.h"
#include "image/cx_image.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFrom = "从: ";
constexpr const char* kTo = "  到: ";
constexpr const char* kOpenError = "  错误: 打开文件错误。";
constexpr const char* kErrorMark = "  错误: ";

const char* const kOutputFormats[] = {"JPG", "BMP", "PCX", "GIF", "PNG", "TIF"};

// The log of one source: its lines after its "从: " line.
struct FileLog {
  std::string source;
  std::vector<std::string> lines;

  std::string Output() const {
    for (const std::string& line : lines)
      if (line.rfind(kTo, 0) == 0) return line.substr(std::string(kTo).size());
    return {};
  }
  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  bool HasError() const {
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& l) { return l.rfind(kErrorMark, 0) == 0; });
  }
};

// Splits the converter's log into the files' parts and the summary line.
std::vector<FileLog> SplitLog(const std::string& log, std::string& summary) {
  std::vector<FileLog> files;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(kFrom, 0) == 0)
      files.push_back({line.substr(std::string(kFrom).size()), {}});
    else if (line.rfind("总计文件: ", 0) == 0)
      summary = line;
    else if (!line.empty() && !files.empty())
      files.back().lines.push_back(line);
  }
  return files;
}

// Whether a file's part of the log shows the ending its verdict allows: an
// output that decodes, or an error line with nothing written.
::testing::AssertionResult EndsAsAllowed(const HostileFile& file, const FileLog& log) {
  const std::string output = log.Output();
  if (!output.empty()) {
    if (file.verdict == Verdict::Fails)
      return ::testing::AssertionFailure() << "converted to " << output;
    CxImage written;
    if (!written.Load(output, 0))
      return ::testing::AssertionFailure() << output << " does not decode";
    return ::testing::AssertionSuccess();
  }
  if (file.verdict == Verdict::Converts) return ::testing::AssertionFailure() << "not converted";
  if (!log.HasError()) return ::testing::AssertionFailure() << "no error line";
  if (file.verdict == Verdict::Fails && !log.Has(kOpenError))
    return ::testing::AssertionFailure() << "no open error";
  return ::testing::AssertionSuccess();
}

// The hostile corpus in "in", converted by quorvane-cli into "out".
class ConverterOnHostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir.File("in"));
    fs::create_directory(dir.File("out"));
    fs::create_directory(dir.File("home"));
    for (const HostileFile& file : corpus)
      ASSERT_TRUE(WriteFileBytes(In(file), file.bytes)) << file.name;
    if (UnderAddressSanitizer()) limits.memoryBytes = 3ull << 30;
  }

  std::string In(const HostileFile& file) const { return dir.File("in/" + file.name); }

  ChildResult Convert(const std::vector<std::string>& options,
                      const std::vector<std::string>& sources) {
    std::vector<std::string> argv = {QV_CLI_PATH};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"--out", dir.File("out"), "--on-exists", "rename", "--"});
    argv.insert(argv.end(), sources.begin(), sources.end());
    // A home of its own: no saved settings are read or written.
    return RunProgram({argv, {"HOME=" + dir.File("home"), "QT_QPA_PLATFORM=offscreen"}, {}},
                      limits);
  }

  std::vector<std::string> OutFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.File("out")))
      names.push_back(e.path().filename().string());
    return names;
  }

  TempDir dir;
  const std::vector<HostileFile> corpus = MakeHostileCorpus();
  ChildLimits limits;
};

}  // namespace

// Each file on its own, turned a quarter into one of the six formats (GIFs
// stay GIF, so animations take their own path), by a converter bounded in
// time and memory: it exits 0 with an output that decodes or 1 with the
// file's error line, never crashes, and leaves no file behind for a failure.
TEST_F(ConverterOnHostileFiles, EachFileEndsWithItsErrorLineOrConverts) {
  for (size_t i = 0; i < corpus.size(); ++i) {
    const HostileFile& file = corpus[i];
    SCOPED_TRACE(file.name);
    const bool gif = file.name.ends_with(".gif");
    const std::string format = gif ? "GIF" : kOutputFormats[i % std::size(kOutputFormats)];
    const ChildResult run = Convert({"--format", format, "--rotate", "90"}, {In(file)});
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut) << run.Describe();
    EXPECT_FALSE(run.memoryExceeded) << run.Describe();
    ASSERT_EQ(run.signal, 0) << run.Describe();

    std::string summary;
    const std::vector<FileLog> logs = SplitLog(run.output, summary);
    ASSERT_EQ(logs.size(), 1u) << run.output;
    EXPECT_EQ(logs[0].source, In(file));
    EXPECT_TRUE(EndsAsAllowed(file, logs[0])) << "as " << format << ":\n" << run.output;
    const bool converted = !logs[0].Output().empty();
    EXPECT_EQ(run.exitCode, converted ? 0 : 1) << run.Describe();
    EXPECT_EQ(summary, converted ? "总计文件: 1; 已转换: 1; 错误: 0。"
                                 : "总计文件: 1; 已转换: 0; 错误: 1。");
    const std::vector<std::string> left = OutFiles();
    EXPECT_EQ(left.size(), converted ? 1u : 0u)
        << "left in the destination: " << ::testing::PrintToString(left);
    for (const auto& e : fs::directory_iterator(dir.File("out"))) fs::remove(e.path());
  }
}

// The whole corpus in one run: the files that are valid convert although
// hostile ones come before and after them, every file gets its part of the
// log in order, and the summary counts them.
TEST_F(ConverterOnHostileFiles, ValidFilesBesideThemStillConvert) {
  std::vector<std::string> sources;
  for (const HostileFile& file : corpus) sources.push_back(In(file));
  limits.timeoutSeconds = 600;  // all of them together
  const ChildResult run = Convert({"--format", "PNG"}, sources);
  ASSERT_TRUE(run.started);
  ASSERT_EQ(run.signal, 0) << run.Describe();
  EXPECT_FALSE(run.memoryExceeded) << run.Describe();
  EXPECT_EQ(run.exitCode, 1) << run.Describe();

  std::string summary;
  const std::vector<FileLog> logs = SplitLog(run.output, summary);
  ASSERT_EQ(logs.size(), corpus.size());
  size_t converted = 0;
  for (size_t i = 0; i < corpus.size(); ++i) {
    SCOPED_TRACE(corpus[i].name);
    EXPECT_EQ(logs[i].source, sources[i]);
    // A file under .png needs no conversion: it is copied, which is not logged.
    if (logs[i].lines.empty()) {
      EXPECT_TRUE(corpus[i].name.ends_with(".png"));
      EXPECT_NE(corpus[i].verdict, Verdict::Fails);
      EXPECT_EQ(ReadFileBytes(dir.File("out/" + corpus[i].name)), corpus[i].bytes);
      ++converted;
      continue;
    }
    EXPECT_TRUE(EndsAsAllowed(corpus[i], logs[i]));
    if (!logs[i].Output().empty()) ++converted;
  }
  EXPECT_EQ(summary, "总计文件: " + std::to_string(corpus.size()) +
                         "; 已转换: " + std::to_string(converted) +
                         "; 错误: " + std::to_string(corpus.size() - converted) + "。");
}

// The corpus renamed in three parts, each numbering its files as the whole
// run would: the parts judge the files before them by their headers, so a
// damaged file may leave a number unused, but no two files ever get the same
// number (the second would have been renamed to picNNN_001).
TEST_F(ConverterOnHostileFiles, PartsOfARenamedRunNeverGiveANumberTwice) {
  std::vector<std::string> sources;
  for (const HostileFile& file : corpus) sources.push_back(In(file));
  limits.timeoutSeconds = 600;
  size_t written = 0;
  for (const char* shard : {"1/3", "2/3", "3/3"}) {
    const ChildResult run = Convert({"--format", "PNG", "--rename", "--shard", shard}, sources);
    ASSERT_EQ(run.signal, 0) << run.Describe();
    std::string summary;
    SplitLog(run.output, summary);
    const size_t at = summary.find("已转换: ");
    ASSERT_NE(at, std::string::npos) << run.output;
    written += std::stoul(summary.substr(at + std::string("已转换: ").size()));
  }
  const std::vector<std::string> names = OutFiles();
  EXPECT_EQ(names.size(), written);
  ASSERT_LT(corpus.size(), 1000u);  // three digits
  std::set<std::string> numbers;
  for (const std::string& name : names) {
    const std::string number = name.substr(3, 3);
    const bool numbered = name.rfind("pic", 0) == 0 && name.size() == 10 &&
                          number.find_first_not_of("0123456789") == std::string::npos &&
                          (name.ends_with(".PNG") || name.ends_with(".png"));
    EXPECT_TRUE(numbered) << name;
    EXPECT_TRUE(numbers.insert(number).second) << "number used twice: " << name;
  }
}
