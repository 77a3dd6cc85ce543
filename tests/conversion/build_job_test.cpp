/*
 * Checks how the values of the start dialog become a conversion job. Each BuildJob test takes one
 * fully filled set of values, changes what it is about, calls BuildJob() and compares the
 * resulting options. A group whose box is not ticked must leave its options at rest, whatever its
 * fields still hold. The caller's result list is emptied and the job keeps a pointer to it, so the
 * list has to outlive the job.
 */
#include <gtest/gtest.h>

#include <limits>

#include "build_job.h"
#include "case_label.h"

namespace {

// The common starting point: every group is ticked and its fields hold values other than the
// resting ones, so a setting that is not carried over is noticed.
StartDialogValues EverythingTicked() {
  // Static because the returned values hold only a pointer to the font, which has to stay valid
  // after this function returns.
  static const LogFont font = [] {
    LogFont f;
    f.lfHeight = -24;
    f.lfFaceName = "Noto Sans CJK SC";
    return f;
  }();
  StartDialogValues v;
  v.bRenameChecked = true;
  v.strPrefix = "pic_";
  v.strStartNumber = "12";
  v.strSuffix = "_s";
  v.bResizeChecked = true;
  v.nResizeTypeIndex = ResizeMode::FitHeight;
  v.nWidth = 640;
  v.nHeight = 480;
  v.bSharpenChecked = true;
  v.bDontEnlargeChecked = true;
  v.bRotateChecked = true;
  v.nRotateRadioIndex = RotateType::Turn180;
  v.bStampChecked = true;
  v.strStampText = "© 2024";
  v.crStampColor = MakeColorRef(10, 20, 30);
  v.pStampFont = &font;
  v.nQuality = 60;
  v.nFormatIndex = OutputFormat::Png;
  v.strFormatText = "PNG";
  v.destination = "/out";
  // One path is given twice on purpose, to show that duplicates survive.
  v.selectedPaths = {"/a/1.jpg", "/b/2.png", "/a/1.jpg"};
  return v;
}

// The bits are stamp 1, rotate 2, resize 4 and rename 8. Clearing rotate turns 0x0F into 0x0D and
// leaves the rest alone; clearing stamp and rename as well leaves 4, resize.
TEST(ConversionOptions, EachFlagSetterChangesOneBit) {
  ConversionOptions o;
  o.SetStamp(true);
  EXPECT_EQ(o.flags, 0x01);
  o.SetRotate(true);
  EXPECT_EQ(o.flags, 0x03);
  o.SetResize(true);
  EXPECT_EQ(o.flags, 0x07);
  o.SetRename(true);
  EXPECT_EQ(o.flags, 0x0F);
  o.SetRotate(false);
  EXPECT_EQ(o.flags, 0x0D);
  EXPECT_TRUE(o.bStamp() && o.bResize() && o.bRename());
  EXPECT_FALSE(o.bRotate());
  o.SetStamp(false);
  o.SetRename(false);
  EXPECT_EQ(o.flags, 0x04);
}

TEST(BuildJob, CopiesEveryTickedSetting) {
  // Starts with an entry from an earlier run, which must be gone after BuildJob().
  std::vector<std::string> results = {"/old/result.jpg"};
  const StartDialogValues v = EverythingTicked();
  const ConversionJob job = BuildJob(v, results);
  const ConversionOptions& o = job.options;

  EXPECT_EQ(o.flags, 0x0F);
  EXPECT_EQ(o.szPrefix, "pic_");
  EXPECT_EQ(o.szSuffix, "_s");
  EXPECT_EQ(o.nStartNumber, 12);
  EXPECT_EQ(o.nResizeType, ResizeMode::FitHeight);
  EXPECT_EQ(o.nWidth, 640);
  EXPECT_EQ(o.nHeight, 480);
  EXPECT_TRUE(o.bSharpen);
  EXPECT_TRUE(o.bDontEnlarge);
  EXPECT_EQ(o.nRotateType, RotateType::Turn180);
  EXPECT_EQ(o.szStampText, "© 2024");
  EXPECT_EQ(o.crStampColor, MakeColorRef(10, 20, 30));
  // The same pointer, not a copy of the font: whoever fills in the dialog values must keep the
  // font alive while the job is in use.
  EXPECT_EQ(o.pStampFont, v.pStampFont);
  EXPECT_EQ(o.nQuality, 60);
  EXPECT_EQ(o.szFormat, "PNG");
  EXPECT_EQ(o.szOutDir, "/out");
  // The dialog values above set no overwrite choice, so a new job starts by asking.
  EXPECT_EQ(o.nOverwrite, OverwritePolicy::Ask);
  // Same order, duplicates kept.
  EXPECT_EQ(job.sources, v.selectedPaths);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(job.pResults, &results);
}

TEST(BuildJob, UntickedGroupsLeaveTheirFieldsAtRest) {
  StartDialogValues v = EverythingTicked();
  // Only the ticks are taken away. Prefix, sizes, angle and text are still filled in, so the empty
  // results below come from BuildJob() and not from empty input.
  v.bRenameChecked = v.bResizeChecked = v.bRotateChecked = v.bStampChecked = false;
  std::vector<std::string> results;
  const ConversionOptions o = BuildJob(v, results).options;

  EXPECT_EQ(o.flags, 0);
  EXPECT_EQ(o.szPrefix, "");
  EXPECT_EQ(o.szSuffix, "");
  EXPECT_EQ(o.nStartNumber, 0);
  EXPECT_EQ(o.nWidth, 0);
  EXPECT_EQ(o.nHeight, 0);
  // Ticked earlier, but they belong to resizing.
  EXPECT_FALSE(o.bSharpen);
  EXPECT_FALSE(o.bDontEnlarge);
  EXPECT_EQ(o.nRotateType, RotateType::None);
  EXPECT_EQ(o.szStampText, "");
  EXPECT_EQ(o.pStampFont, nullptr);
  EXPECT_EQ(o.nQuality, 60);  // always read
}

// Not controls: the "KeepMetadata" setting and auto-orientation.
TEST(BuildJob, MetadataAndOrientationChoicesReachTheOptions) {
  std::vector<std::string> results;
  // EverythingTicked() sets neither choice, so the first two checks show that both are on by
  // default. Each is then switched off in turn, to show that they do not affect each other.
  StartDialogValues v = EverythingTicked();
  ConversionOptions o = BuildJob(v, results).options;
  EXPECT_TRUE(o.bKeepMetadata);
  EXPECT_TRUE(o.bAutoOrient);
  v.bKeepMetadata = false;
  o = BuildJob(v, results).options;
  EXPECT_FALSE(o.bKeepMetadata);
  EXPECT_TRUE(o.bAutoOrient);
  v.bAutoOrient = false;
  EXPECT_FALSE(BuildJob(v, results).options.bAutoOrient);
}

struct StartNumberCase {
  const char* text;
  int32_t expected;
  // Lets GoogleTest name a failing case by its text in quotes, which makes "" and " 5" readable.
  friend void PrintTo(const StartNumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class StartNumberTable : public ::testing::TestWithParam<StartNumberCase> {};

TEST_P(StartNumberTable, ReadsLeadingDigits) {
  StartDialogValues v = EverythingTicked();
  v.strStartNumber = GetParam().text;
  std::vector<std::string> results;
  EXPECT_EQ(BuildJob(v, results).options.nStartNumber, GetParam().expected);
}

// Reading stops at the first character that is not a digit: "12abc" gives 12, while "-5" and " 5"
// start with such a character and give 0. Twenty nines do not fit into 32 bits and give the
// largest value, 2147483647, instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(Cases, StartNumberTable,
                         ::testing::Values(StartNumberCase{"", 0}, StartNumberCase{"12abc", 12},
                                           StartNumberCase{"abc", 0}, StartNumberCase{"007", 7},
                                           StartNumberCase{"-5", 0}, StartNumberCase{" 5", 0},
                                           StartNumberCase{"2147483647", 2147483647},
                                           StartNumberCase{"99999999999999999999",
                                                           std::numeric_limits<int32_t>::max()}));

// A destination without a value stands for no selection in the dialog, which differs from any text
// the user could pick.
struct TargetCase {
  const char* label;
  OutputFormat formatIndex;
  const char* formatText;
  std::optional<std::string> destination;
  const char* expectedFormat;
  const char* expectedOutDir;
  friend void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.label; }
};

class FormatAndDestinationTable : public ::testing::TestWithParam<TargetCase> {};

TEST_P(FormatAndDestinationTable, FillsFormatAndFolder) {
  const TargetCase& c = GetParam();
  StartDialogValues v = EverythingTicked();
  v.nFormatIndex = c.formatIndex;
  v.strFormatText = c.formatText;
  v.destination = c.destination;
  std::vector<std::string> results;
  const ConversionOptions o = BuildJob(v, results).options;
  EXPECT_EQ(o.szFormat, c.expectedFormat);
  EXPECT_EQ(o.szOutDir, c.expectedOutDir);
}

// Keeping the format gives an empty format text, whatever the dialog shows. An empty output folder
// comes both from the item "源目录" (source folder) and from no selection. Other folders pass through
// unchanged, with their trailing separator.
const TargetCase kTargetCases[] = {
    {"KeepFormat", OutputFormat::Keep, "保持原始格式", "/out", "", "/out"},
    {"Jpg", OutputFormat::Jpg, "JPG", "/out", "JPG", "/out"},
    {"Tif", OutputFormat::Tif, "TIF", "/out", "TIF", "/out"},
    {"Webp", OutputFormat::Webp, "WEBP", "/out", "WEBP", "/out"},
    {"Avif", OutputFormat::Avif, "AVIF", "/out", "AVIF", "/out"},
    {"SourceFolderItem", OutputFormat::Gif, "GIF", std::string("源目录"), "GIF", ""},
    {"NoSelection", OutputFormat::Gif, "GIF", std::nullopt, "GIF", ""},
    {"TrailingSeparatorKept", OutputFormat::Gif, "GIF", std::string("/out/"), "GIF", "/out/"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatAndDestinationTable, ::testing::ValuesIn(kTargetCases),
                         CaseLabel());

TEST(BuildJob, LongTextsAreKeptWhole) {
  StartDialogValues v = EverythingTicked();
  // 401 characters with the slash, and 300 for each of the other two texts: none may be cut to a
  // fixed length.
  v.destination = "/" + std::string(400, 'd');
  v.strPrefix = std::string(300, 'p');
  v.strStampText = std::string(300, 't');
  std::vector<std::string> results;
  const ConversionOptions o = BuildJob(v, results).options;
  EXPECT_EQ(o.szOutDir, *v.destination);
  EXPECT_EQ(o.szPrefix, v.strPrefix);
  EXPECT_EQ(o.szStampText, v.strStampText);
}

// Without sources there is still a valid job, and the old results are cleared just the same.
TEST(BuildJob, EmptyListGivesEmptyJob) {
  StartDialogValues v = EverythingTicked();
  v.selectedPaths.clear();
  std::vector<std::string> results = {"/x"};
  const ConversionJob job = BuildJob(v, results);
  EXPECT_TRUE(job.sources.empty());
  EXPECT_TRUE(results.empty());
}

}  // namespace
