#include <gtest/gtest.h>

#include <filesystem>

#include "fault_run.h"
#include "test_images.h"

namespace fs = std::filesystem;

namespace {

class ChangingSources : public FaultRunTest {};

// Answers the file-exists question after removing the source, so that the
// source is gone between its load and its copy.
class RemovingOwner : public RecordingOwner {
 public:
  std::string victim;
  FileExistsAnswer AskFileExists(const std::string& message) override {
    fs::remove(victim);
    RecordingOwner::AskFileExists(message);
    return {OverwritePolicy::Overwrite, false};
  }
};

}  // namespace

// While the first file converts, the later ones are deleted, cut short and
// replaced by a file of another format under the same name: each is reported
// as it is found when its turn comes, and the rest convert.
TEST_F(ChangingSources, SourcesChangedDuringTheRunAreReportedWhenTheirTurnComes) {
  std::vector<std::string> s;
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"})
    s.push_back(Put(name, MakePlasma(20, 10, static_cast<uint32_t>(s.size())), kFormatBmp));
  job.options.szFormat = "PNG";
  owner.onLog = [&](const std::string& text) {
    if (text != From(s[0])) return;
    fs::remove(s[1]);
    std::vector<uint8_t> cut = ReadFileBytes(s[2]);
    cut.resize(cut.size() / 2);
    WriteFileBytes(s[2], cut);
    ASSERT_TRUE(MakePlasma(7, 9, 9).Save(s[3], kFormatPng));
  };
  Run();
  EXPECT_EQ(owner.log, From(s[0]) + To(Out("a.PNG")) + From(s[1]) + kMissing + From(s[2]) +
                           kOpenError + From(s[3]) + To(Out("d.PNG")) + From(s[4]) +
                           To(Out("e.PNG")) + Summary(5, 3));
  EXPECT_EQ(Load(Out("d.PNG")).GetWidth(), 7u);  // what the file held when its turn came
  EXPECT_EQ(FilesIn(dir.File("out")), (std::vector<std::string>{"a.PNG", "d.PNG", "e.PNG"}));
}

// A source removed after it was read and before its copy: the copy fails as a
// save error and the output it was to replace stays.
TEST_F(ChangingSources, SourceRemovedBeforeItsCopyKeepsTheOldOutput) {
  RemovingOwner removing;
  removing.victim = Put("a.png", MakePlasma(20, 10, 1), kFormatPng);
  ASSERT_TRUE(WriteFileBytes(Out("a.png"), {'o', 'l', 'd'}));
  EXPECT_EQ(ConvertThreadProc(job, removing, stop), 0);
  EXPECT_EQ(removing.questions.size(), 1u);
  EXPECT_EQ(removing.log, From(removing.victim) + kSaveError + Summary(1, 0));
  EXPECT_EQ(ReadFileBytes(Out("a.png")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(FilesIn(dir.File("out")), std::vector<std::string>{"a.png"});
}
