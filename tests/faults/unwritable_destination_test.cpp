#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "case_label.h"
#include "fault_run.h"
#include "test_images.h"

namespace fs = std::filesystem;

namespace {

// A destination nothing can be written into, made inside the test folder.
struct Destination {
  const char* label;
  std::function<std::string(const TempDir&)> make;
  FileErrorCode reason;  // why each file could not be written
  // Only permissions stop the writes: root, who ignores them, cannot test it.
  bool permissionsOnly = false;
  friend void PrintTo(const Destination& d, std::ostream* os) { *os << d.label; }
};

const Destination kDestinations[] = {
    {"MissingFolder", [](const TempDir& d) { return d.File("no/such/folder"); },
     FileErrorCode::NotFound},
    // As root these stand for a read-only folder: no one can write there.
    {"FileInPlaceOfTheFolder",
     [](const TempDir& d) {
       WriteFileBytes(d.File("taken"), {1, 2, 3});
       return d.File("taken");
     },
     FileErrorCode::NotFound},
    {"PathUnderAFile",
     [](const TempDir& d) {
       WriteFileBytes(d.File("taken"), {1, 2, 3});
       return d.File("taken/sub");
     },
     FileErrorCode::NotFound},
    {"ReadOnlyFolder",
     [](const TempDir& d) {
       fs::create_directory(d.File("read-only"));
       fs::permissions(d.File("read-only"), fs::perms::owner_read | fs::perms::owner_exec);
       return d.File("read-only");
     },
     FileErrorCode::NoPermission, true},
};

class UnwritableDestination : public FaultRunTest,
                              public ::testing::WithParamInterface<Destination> {};

}  // namespace

// Every file fails with a save error and its reason, converted or copied
// alike, and the run goes on to the next; nothing appears anywhere and the
// sources stay as they were.
TEST_P(UnwritableDestination, EveryFileIsASaveErrorAndNothingIsWritten) {
  const Destination& d = GetParam();
  if (d.permissionsOnly && geteuid() == 0)
    GTEST_SKIP()
        << "root ignores permissions; FileInPlaceOfTheFolder and PathUnderAFile stand for it";
  const std::string a = Put("a.bmp", MakePlasma(16, 12, 1), kFormatBmp);  // converted
  const std::string b = Put("b.png", MakePlasma(12, 16, 2), kFormatPng);  // copied: format kept
  const auto before = std::make_pair(ReadFileBytes(a), ReadFileBytes(b));
  job.options.szFormat = "PNG";
  job.options.szOutDir = d.make(dir);
  const std::vector<std::string> present = FilesIn(dir.Path());
  Run();
  EXPECT_EQ(owner.log, From(a) + kSaveError + From(b) + kSaveError + Summary(2, 0));
  EXPECT_TRUE(owner.results.empty());
  ASSERT_EQ(owner.reasons.size(), 2u);
  for (const FileResult& reason : owner.reasons) EXPECT_EQ(reason.code, d.reason) << reason.text;
  EXPECT_EQ(std::make_pair(ReadFileBytes(a), ReadFileBytes(b)), before);
  EXPECT_EQ(FilesIn(dir.Path()), present);
  if (fs::is_directory(job.options.szOutDir)) {
    EXPECT_TRUE(FilesIn(job.options.szOutDir).empty());
  }
  if (fs::exists(dir.File("taken"))) {
    EXPECT_EQ(ReadFileBytes(dir.File("taken")), (std::vector<uint8_t>{1, 2, 3}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableDestination, ::testing::ValuesIn(kDestinations),
                         CaseLabel());
