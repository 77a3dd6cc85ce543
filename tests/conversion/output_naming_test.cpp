/*
 * Checks how a source path and the job's options become an output path, and the file helpers
 * around that step. MakeOutputName works on made-up paths as plain text and writes the output type
 * and the next running number back into the job, so the order of calls on one job matters.
 * MakeAutoRename, FileExists and ShellCopyFile look at the disk and therefore get a fresh
 * temporary folder. The larger tables run as parameterised tests, one test per row.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "case_label.h"
#include "output_naming.h"
#include "temp_dir.h"

namespace {

// One row: the options and source path that go in, then the expected path and the two values the
// call leaves in the job.
struct OutputNameCase {
  // Becomes part of the test name through CaseLabel, so it must be unique within the table and
  // consist of letters, digits and underscores.
  const char* label;
  const char* outDir;
  const char* format;
  bool rename;
  const char* prefix;
  const char* suffix;
  int32_t startNumber;
  size_t count;
  const char* source;
  const char* expected;
  uint32_t expectedType;
  int32_t expectedNextNumber;
  // GoogleTest finds this by its name and prints the label; without it a failure would show the
  // struct as raw bytes.
  friend void PrintTo(const OutputNameCase& c, std::ostream* os) { *os << c.label; }
};

class MakeOutputNameTable : public ::testing::TestWithParam<OutputNameCase> {};

TEST_P(MakeOutputNameTable, BuildsFolderNameAndExtension) {
  const OutputNameCase& c = GetParam();
  // Each row needs a job of its own, because the call changes the type and the number in it.
  ConversionJob job;
  job.options.szOutDir = c.outDir;
  job.options.szFormat = c.format;
  job.options.SetRename(c.rename);
  job.options.szPrefix = c.prefix;
  job.options.szSuffix = c.suffix;
  job.options.nStartNumber = c.startNumber;
  const SourceFile source(c.source);
  job.nOutputType = source.type;  // as the worker presets it

  // The number is padded to the digits of the file count, but to at least three: number 1 of 12
  // files gives 001, of 1000 files 0001. A wider number is written in full, as 5000 of 20 files.
  // An extension that equals the format apart from case is kept, so Dog.jpg stays .jpg under JPG
  // while Cat.jpeg becomes .JPG.
  EXPECT_EQ(MakeOutputName(job, source, c.count), c.expected);
  EXPECT_EQ(job.nOutputType, c.expectedType);
  // The number moves on only when it was used. A start of 0 or below keeps the source name and
  // stays as it is, and 2147483647 stays put instead of overflowing.
  EXPECT_EQ(job.options.nStartNumber, c.expectedNextNumber);
  // The type the pure stage encodes for must be the one naming gives.
  EXPECT_EQ(OutputFormatType(job.options, source), c.expectedType);
}

// On POSIX only "/" separates, and a destination without a final separator
// gets the native one.
const OutputNameCase kOutputNameCases[] = {
    {"NothingToChange", "", "", false, "pic_", "", 1, 12, "/a/odd.name/Cat.jpeg",
     "/a/odd.name/Cat.jpeg", kFormatJpeg, 1},
    {"FormatReplacesExtension", "/out", "JPG", true, "pic_", "", 1, 12, "/a/Cat.jpeg",
     "/out/pic_001.JPG", kFormatJpeg, 2},
    {"SameFormatKeepsExtensionCase", "/out", "JPG", true, "pic_", "", 2, 12, "/a/Dog.jpg",
     "/out/pic_002.jpg", kFormatJpeg, 3},
    {"MixedCaseExtensionKept", "", "JPG", false, "", "", 0, 1, "/a/p.Jpg", "/a/p.Jpg", kFormatJpeg,
     0},
    {"TifStaysTif", "/out", "TIF", false, "", "", 0, 1, "/a/scan.tif", "/out/scan.tif", kFormatTiff,
     0},
    {"TiffBecomesTif", "/out", "TIF", false, "", "", 0, 1, "/a/scan.tiff", "/out/scan.TIF",
     kFormatTiff, 0},
    {"StartZeroKeepsName", "", "", true, "p_", "_s", 0, 12, "/a/Cat.jpeg", "/a/p_Cat_s.jpeg",
     kFormatJpeg, 0},
    {"NegativeStartKeepsName", "", "", true, "p_", "", -4, 12, "/a/Cat.jpeg", "/a/p_Cat.jpeg",
     kFormatJpeg, -4},
    {"SuffixAfterNumber", "/o", "", true, "", "_x", 7, 5, "/a/b.png", "/o/007_x.png", kFormatPng,
     8},
    {"Count999Pads3", "/o", "", true, "", "", 1, 999, "/a/b.png", "/o/001.png", kFormatPng, 2},
    {"Count1000Pads4", "/o", "", true, "", "", 1, 1000, "/a/b.png", "/o/0001.png", kFormatPng, 2},
    {"Count9999Pads4", "/o", "", true, "", "", 1, 9999, "/a/b.png", "/o/0001.png", kFormatPng, 2},
    {"Count10000Pads5", "/o", "", true, "", "", 1, 10000, "/a/b.png", "/o/00001.png", kFormatPng,
     2},
    {"Count99999Pads5", "/o", "", true, "", "", 1, 99999, "/a/b.png", "/o/00001.png", kFormatPng,
     2},
    {"Count100000Pads6", "/o", "", true, "", "", 1, 100000, "/a/b.png", "/o/000001.png", kFormatPng,
     2},
    {"WideNumberWrittenInFull", "/o", "", true, "", "", 5000, 20, "/a/b.png", "/o/5000.png",
     kFormatPng, 5001},
    {"LargestNumberDoesNotOverflow", "/o", "", true, "", "", 2147483647, 20, "/a/b.png",
     "/o/2147483647.png", kFormatPng, 2147483647},
    {"DestinationWithSlashUsedAsIs", "/out/", "PNG", false, "", "", 0, 1, "/a/b.bmp", "/out/b.PNG",
     kFormatPng, 0},
    {"DestinationGetsSeparator", "/out", "PNG", false, "", "", 0, 1, "/a/b.bmp", "/out/b.PNG",
     kFormatPng, 0},
    {"NoExtensionGetsFormat", "", "PNG", false, "", "", 0, 1, "/a/README", "/a/README.PNG",
     kFormatPng, 0},
    {"NoExtensionKeptGetsLoneDot", "/o", "", false, "", "", 0, 1, "/a/README", "/o/README.",
     kFormatUnknown, 0},
    {"DotInFolderIsNotAnExtension", "", "PNG", false, "", "", 0, 1, "/a.b/file", "/a.b/file.PNG",
     kFormatPng, 0},
    {"OnlyTheLastDotCounts", "", "PNG", false, "", "", 0, 1, "/a/x.tar.gz", "/a/x.tar.PNG",
     kFormatPng, 0},
    {"FileInTheRoot", "", "PNG", false, "", "", 0, 1, "/x.jpg", "/x.PNG", kFormatPng, 0},
    {"SourceWithoutFolder", "", "PNG", false, "", "", 0, 1, "x.jpg", "x.PNG", kFormatPng, 0},
    {"Utf8NamesKeptWhole", "/输出", "GIF", true, "图片_", "", 0, 1, "/相册/猫.jpg",
     "/输出/图片_猫.GIF", kFormatGif, 0},
#ifndef _WIN32
    {"BackslashIsPartOfTheName", "/o", "", false, "", "", 0, 1, "/a/back\\slash.jpg",
     "/o/back\\slash.jpg", kFormatJpeg, 0},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, MakeOutputNameTable, ::testing::ValuesIn(kOutputNameCases),
                         CaseLabel());

// One job serves all three calls, so the number runs from 1 to 4. The padding follows the count of
// 12 passed in, not the number of calls made.
TEST(MakeOutputName, RunningNumberAdvancesPerNamedFile) {
  ConversionJob job;
  job.options.SetRename(true);
  job.options.szPrefix = "pic_";
  job.options.nStartNumber = 1;
  job.options.szOutDir = "/out";
  job.options.szFormat = "JPG";
  EXPECT_EQ(MakeOutputName(job, SourceFile("/a/Cat.jpeg"), 12), "/out/pic_001.JPG");
  EXPECT_EQ(MakeOutputName(job, SourceFile("/a/Dog.jpg"), 12), "/out/pic_002.jpg");
  EXPECT_EQ(MakeOutputName(job, SourceFile("/b/Eel.png"), 12), "/out/pic_003.JPG");
  EXPECT_EQ(job.options.nStartNumber, 4);
}

struct AutoRenameCase {
  const char* label;
  // Files created before the call. The input itself need not be among them: even a free name gets
  // a new number, as photo_007.JPG becomes photo_008.JPG in an empty folder.
  std::vector<const char*> existing;
  const char* input;
  const char* expected;
  friend void PrintTo(const AutoRenameCase& c, std::ostream* os) { *os << c.label; }
};

class MakeAutoRenameTable : public ::testing::TestWithParam<AutoRenameCase> {};

// A name whose part before the last dot ends in an underscore and exactly three digits counts on
// from that number; any other name gets _001 appended. So x_999.png goes on to x_1000.png, but
// photo_1000.JPG becomes photo_1000_001.JPG. From there, numbers already on disk are skipped: with
// photo.JPG and photo_001.JPG present the answer is photo_002.JPG.
TEST_P(MakeAutoRenameTable, FindsTheFirstFreeNumber) {
  const AutoRenameCase& c = GetParam();
  TempDir dir;
  // One byte is enough, since only the presence of the file matters.
  for (const char* name : c.existing) ASSERT_TRUE(WriteFileBytes(dir.File(name), {1}));
  EXPECT_EQ(MakeAutoRename(dir.File(c.input)), dir.File(c.expected));
}

const AutoRenameCase kAutoRenameCases[] = {
    {"FirstNumber", {"photo.JPG"}, "photo.JPG", "photo_001.JPG"},
    {"SkipsAnExistingNumber", {"photo.JPG", "photo_001.JPG"}, "photo.JPG", "photo_002.JPG"},
    {"SkipsARun",
     {"photo_001.JPG", "photo_002.JPG", "photo_003.JPG", "photo_004.JPG"},
     "photo.JPG",
     "photo_005.JPG"},
    {"ContinuesThreeDigits", {}, "photo_007.JPG", "photo_008.JPG"},
    {"FourDigitsAreAName", {}, "photo_1000.JPG", "photo_1000_001.JPG"},
    {"GrowsPast999", {}, "x_999.png", "x_1000.png"},
    {"LettersAreAName", {}, "x_a12.png", "x_a12_001.png"},
    {"NoUnderscoreIsAName", {}, "x-012.png", "x-012_001.png"},
    {"BaseOfExactlyFourCharacters", {}, "_007.png", "_008.png"},
    {"BaseTooShort", {}, "_12.png", "_12_001.png"},
    {"NoExtension", {"photo_001"}, "photo", "photo_002"},
    {"OnlyTheLastDotSplits", {}, "a.b_003.c", "a.b_004.c"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MakeAutoRenameTable, ::testing::ValuesIn(kAutoRenameCases),
                         CaseLabel());

TEST(OutputNaming, ExtensionIsSearchedOverTheWholePath) {
  EXPECT_EQ(GetExtension("/a/b/photo.JPG"), "JPG");
  // The last dot of the whole path counts, even one in a folder name. SourceFile splits the same
  // path differently and reports an empty extension for it.
  EXPECT_EQ(GetExtension("/a/b.c/photo"), "c/photo");
  EXPECT_EQ(GetExtension("/a/photo"), "");
  EXPECT_EQ(SourceFile("/a/photo.JPEG").type, kFormatJpeg);
  EXPECT_EQ(SourceFile("/a/b.c/photo").type, kFormatUnknown);
}

// A source path is cut once into what naming, preparing and copying use.
TEST(SourceFile, SplitsFolderNameAndExtensionFromTheEnd) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
    uint32_t type;
  };
  // The folder keeps its final slash, so a name can be appended directly. A name without a dot and
  // one that ends in a dot both give an empty extension; only the full path still tells them
  // apart.
  const Case cases[] = {
      {"/a/Cat.JPEG", "/a/", "Cat", "JPEG", kFormatJpeg},
      {"/a/b.c/photo", "/a/b.c/", "photo", "", kFormatUnknown},
      {"/a/archive.tar.Tif", "/a/", "archive.tar", "Tif", kFormatTiff},
      {"/a/.png", "/a/", "", "png", kFormatPng},
      {"/a/name.", "/a/", "name", "", kFormatUnknown},
      {"plain.pcx", "", "plain", "pcx", kFormatPcx},
  };
  for (const Case& c : cases) {
    const SourceFile source(c.path);
    EXPECT_EQ(source.path, c.path);
    EXPECT_EQ(source.folder, c.folder) << c.path;
    EXPECT_EQ(source.name, c.name) << c.path;
    EXPECT_EQ(source.extension, c.extension) << c.path;
    EXPECT_EQ(source.type, c.type) << c.path;
  }
}

TEST(OutputNaming, FileExistsSeesFilesAndFolders) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("f"), {1}));
  EXPECT_TRUE(FileExists(dir.File("f")));
  // A folder counts as existing too, so a true result does not mean the path can be read as a
  // file.
  EXPECT_TRUE(FileExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir.File("missing")));
  EXPECT_FALSE(FileExists(""));
}

TEST(OutputNaming, ShellCopyFileReplacesOrLeavesTheTarget) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("a"), {1, 2, 3}));
  ASSERT_TRUE(WriteFileBytes(dir.File("b"), {9}));
  EXPECT_TRUE(ShellCopyFile(dir.File("a"), dir.File("b")));
  EXPECT_EQ(ReadFileBytes(dir.File("b")), (std::vector<uint8_t>{1, 2, 3}));

  // The first copy replaced b, so its old byte is put back; only then does the next check show
  // that a failed copy leaves the target as it was.
  ASSERT_TRUE(WriteFileBytes(dir.File("b"), {9}));
  EXPECT_FALSE(ShellCopyFile(dir.File("missing"), dir.File("b")));
  EXPECT_EQ(ReadFileBytes(dir.File("b")), (std::vector<uint8_t>{9}));
  // Missing folders on the way to the target are not created; the copy fails instead.
  EXPECT_FALSE(ShellCopyFile(dir.File("a"), dir.File("no/such/folder/c")));
}

}  // namespace
