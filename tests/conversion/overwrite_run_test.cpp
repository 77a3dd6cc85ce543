/*
 * Runs whole conversions whose output paths are already taken and checks what becomes of the old
 * files, the questions, the log and the progress. Conflict plants a few known bytes at each output
 * path, so any change there shows that the run wrote the file. Each test sets a policy or queues
 * answers in owner.answers before Run(), since the answers are used up while the run goes on.
 * OwnOutput covers the case where source and output are one file.
 */
#include <gtest/gtest.h>

#include "case_label.h"
#include "output_naming.h"
#include "run_fixture.h"
#include "test_images.h"

namespace {

// Compared as a whole string, so the wording and the line breaks must match the program's question
// exactly.
std::string Question(const std::string& path) {
  return "文件 \"" + path + "\" 已存在!\r\n\r\n请选择你想要的设置。";
}

// Too short to be a PNG, which starts with an eight-byte signature, so no converted output can
// equal it.
const std::vector<uint8_t> kOldBytes = {'o', 'l', 'd'};

// Sources a.bmp, b.bmp, ... converted to PNG, each output already there.
class Conflict : public ConversionRunTest {
 protected:
  // Leaves nOverwrite at its default, Ask, which the tests that queue answers rely on.
  void Prepare(int files) {
    job.options.szFormat = "PNG";
    for (int i = 0; i < files; ++i) {
      const std::string name(1, static_cast<char>('a' + i));
      names.push_back(name);
      Put(name + ".bmp", MakePlasma(12, 12, static_cast<uint32_t>(i)), kFormatBmp);
      ASSERT_TRUE(WriteFileBytes(Out(name + ".PNG"), kOldBytes));
    }
  }
  bool Replaced(const std::string& name) const {
    return ReadFileBytes(Out(name + ".PNG")) != kOldBytes;
  }

  // In source order, so question i belongs to names[i] as long as the questions start with the
  // first file.
  std::vector<std::string> names;
};

TEST_F(Conflict, OverwriteReplacesWithoutAsking) {
  Prepare(2);
  job.options.nOverwrite = OverwritePolicy::Overwrite;
  Run();
  EXPECT_TRUE(owner.questions.empty());
  EXPECT_TRUE(Replaced("a"));
  EXPECT_TRUE(Replaced("b"));
  EXPECT_EQ(owner.log, From(In("a.bmp")) + To(Out("a.PNG")) + From(In("b.bmp")) + To(Out("b.PNG")) +
                           "\r\n总计文件: 2; 已转换: 2; 错误: 0。");
}

TEST_F(Conflict, AutoRenameFindsAFreeName) {
  Prepare(1);
  // With a_001 taken as well, the search has to go on to a_002.
  ASSERT_TRUE(WriteFileBytes(Out("a_001.PNG"), kOldBytes));
  job.options.nOverwrite = OverwritePolicy::AutoRename;
  Run();
  EXPECT_TRUE(owner.questions.empty());
  EXPECT_FALSE(Replaced("a"));
  EXPECT_EQ(ReadFileBytes(Out("a_001.PNG")), kOldBytes);
  EXPECT_EQ(owner.log,
            From(In("a.bmp")) + To(Out("a_002.PNG")) + "\r\n总计文件: 1; 已转换: 1; 错误: 0。");
  EXPECT_EQ(owner.results, std::vector<std::string>{Out("a_002.PNG")});
}

struct AskCase {
  const char* label;
  // Used one per question; an answer whose second field is true settles the later files too, so
  // the list may be shorter than the three files.
  std::vector<FileExistsAnswer> answers;
  size_t expectedQuestions;
  std::vector<bool> replaced;  // per file: overwritten (else renamed to _001)
  friend void PrintTo(const AskCase& c, std::ostream* os) { *os << c.label; }
};

class AskRun : public Conflict, public ::testing::WithParamInterface<AskCase> {};

TEST_P(AskRun, SettlesEachConflictAsAnswered) {
  const AskCase& c = GetParam();
  Prepare(3);
  owner.answers.assign(c.answers.begin(), c.answers.end());
  Run();

  ASSERT_EQ(owner.questions.size(), c.expectedQuestions);
  for (size_t i = 0; i < owner.questions.size(); ++i)
    EXPECT_EQ(owner.questions[i], Question(Out(names[i] + ".PNG")));
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(Replaced(names[i]), c.replaced[i]) << names[i];
    // The old file was kept exactly where a renamed output exists.
    EXPECT_EQ(FileExists(Out(names[i] + "_001.PNG")), !c.replaced[i]) << names[i];
  }
  EXPECT_EQ(owner.results.size(), 3u);
  EXPECT_EQ(job.strSummary, "\r\n总计文件: 3; 已转换: 3; 错误: 0。");
  EXPECT_EQ(owner.completions, std::vector<int>{1});
}

constexpr FileExistsAnswer kOverwriteOnce{OverwritePolicy::Overwrite, false};
constexpr FileExistsAnswer kOverwriteAlways{OverwritePolicy::Overwrite, true};
constexpr FileExistsAnswer kRenameOnce{OverwritePolicy::AutoRename, false};
constexpr FileExistsAnswer kRenameAlways{OverwritePolicy::AutoRename, true};

// RemembersOverwrite, for example: a goes to a_001, b is overwritten with the answer remembered,
// and c is overwritten unasked, which makes two questions for three files.
const AskCase kAskCases[] = {
    {"AsksEveryTime", {kOverwriteOnce, kRenameOnce, kOverwriteOnce}, 3, {true, false, true}},
    {"RemembersOverwrite", {kRenameOnce, kOverwriteAlways}, 2, {false, true, true}},
    {"RemembersAutoRename", {kRenameAlways}, 1, {false, false, false}},
};

INSTANTIATE_TEST_SUITE_P(Cases, AskRun, ::testing::ValuesIn(kAskCases), CaseLabel());

TEST_F(Conflict, CancelOnTheThirdOfFiveEndsTheRun) {
  Prepare(5);
  owner.answers = {kOverwriteOnce, kOverwriteOnce};  // then Cancel
  Run();
  EXPECT_EQ(owner.log, From(In("a.bmp")) + To(Out("a.PNG")) + From(In("b.bmp")) + To(Out("b.PNG")) +
                           From(In("c.bmp")));
  EXPECT_EQ(owner.questions.size(), 3u);
  EXPECT_EQ(owner.completions, std::vector<int>{1});
  // Two of five files are done, 20 percent each; the cancelled third adds no step.
  EXPECT_EQ(owner.progress, (std::vector<int>{20, 40}));
  // A cancelled run still reports completion but writes no summary.
  EXPECT_TRUE(job.strSummary.empty());
  EXPECT_FALSE(Replaced("c"));
  EXPECT_FALSE(Replaced("d"));
  EXPECT_FALSE(Replaced("e"));
}

TEST_F(Conflict, NewRunAsksAgain) {
  Prepare(1);
  owner.answers = {kOverwriteAlways};
  Run();
  ASSERT_EQ(owner.questions.size(), 1u);
  EXPECT_EQ(job.options.nOverwrite,
            OverwritePolicy::Ask);  // the remembered choice stays with its run
}

// Destination "源目录", format kept, no renaming: the output is the source.
class OwnOutput : public ConversionRunTest {
 protected:
  void SetUp() override {
    ConversionRunTest::SetUp();
    job.options.szOutDir.clear();
    source = Put("self.bmp", MakePlasma(20, 10, 4), kFormatBmp);
    // Read back from disk, so later comparisons are byte for byte.
    before = ReadFileBytes(source);
    owner.answers = {kOverwriteOnce};
  }
  std::string source;
  std::vector<uint8_t> before;
};

TEST_F(OwnOutput, OverwriteWithoutTransformLeavesTheFile) {
  Run();
  EXPECT_EQ(owner.questions, std::vector<std::string>{Question(source)});
  EXPECT_EQ(ReadFileBytes(source), before);
  // No output line is logged, yet the file counts as converted.
  EXPECT_EQ(owner.log, From(source) + "\r\n总计文件: 1; 已转换: 1; 错误: 0。");
  EXPECT_EQ(owner.progress, std::vector<int>{100});
}

TEST_F(OwnOutput, OverwriteWithTransformReplacesTheSource) {
  job.options.SetRotate(true);
  job.options.nRotateType = RotateType::Left90;
  Run();
  EXPECT_EQ(owner.log, From(source) + To(source) + "\r\n总计文件: 1; 已转换: 1; 错误: 0。");
  const CxImage written = Load(source);
  EXPECT_EQ(written.GetWidth(), 10u);
  EXPECT_EQ(written.GetHeight(), 20u);
}

TEST_F(OwnOutput, AutoRenameCopiesBesideTheSource) {
  owner.answers = {kRenameOnce};
  Run();
  // With no transform and the format kept, the renamed output is an exact copy, not a new
  // encoding.
  EXPECT_EQ(ReadFileBytes(In("self_001.bmp")), before);
  EXPECT_EQ(ReadFileBytes(source), before);
}

}  // namespace
