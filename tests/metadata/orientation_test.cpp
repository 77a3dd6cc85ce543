/*
 * Checks that the orientation tag of a JPEG or TIFF turns the picture upright on load, and that a
 * damaged EXIF block still leaves a picture that decodes. The first tests store a known picture as
 * a given orientation would hold it, tag it, and compare what loads with the upright original. The
 * later ones build EXIF blocks byte by byte, splice them into a JPEG and check the orientation
 * found and the size that follows from it. Settings such as auto-orient and the minimum size are
 * made before the decode they steer.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bad_input.h"
#include "byte_fields.h"
#include "codecs/codec.h"
#include "image/cx_image.h"
#include "photo_fixtures.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

// Upright pictures are 64 x 48: no turn or mirror maps them onto themselves.
constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;

struct OrientationCase {
  int orientation;
  uint32_t type;
  // GoogleTest finds this friend by argument-dependent lookup and uses it to print the parameter
  // when a case fails.
  friend void PrintTo(const OrientationCase& c, std::ostream* os) {
    *os << (c.type == kFormatJpeg ? "JPEG" : "TIFF") << " orientation " << c.orientation;
  }
};

// Test names must be unique and hold only letters and digits here, so the type and number are
// joined without a space: orientation 6 as JPEG becomes "Jpeg6".
std::string CaseName(const ::testing::TestParamInfo<OrientationCase>& info) {
  return std::string(info.param.type == kFormatJpeg ? "Jpeg" : "Tiff") +
         std::to_string(info.param.orientation);
}

class EveryOrientation : public ::testing::TestWithParam<OrientationCase> {};

// The upright size is expected for every case, although orientations 5 to 8 store the picture as
// 48 x 64. A loader that missed the turn would fail on size there, and on pixels for 2 to 4.
TEST_P(EveryOrientation, LoadsUprightAndProbesTheSameSize) {
  const auto [orientation, type] = GetParam();
  const CxImage upright = MakePlasma(kWidth, kHeight, 11);
  TempDir dir;
  const std::string path = dir.File("photo");
  ASSERT_TRUE(WriteFileBytes(
      path, TaggedFile(StoredFor(upright, orientation), type, {.orientation = orientation})));

  CxImage loaded;
  ASSERT_TRUE(loaded.Load(path, 0)) << loaded.GetLastError();
  EXPECT_EQ(loaded.GetExifOrientation(), orientation);
  // Orientation 1 is already upright, so it is the one value that must not report a turn.
  EXPECT_EQ(loaded.WasTurnedUpright(), orientation != 1);
  ASSERT_EQ(loaded.GetWidth(), kWidth);
  ASSERT_EQ(loaded.GetHeight(), kHeight);
  EXPECT_EQ(loaded.GetOriginalWidth(), kWidth);
  EXPECT_EQ(loaded.GetOriginalHeight(), kHeight);
  // TIFF gives the pixels back exactly, so any difference is an error; JPEG is lossy and needs a
  // threshold.
  if (type == kFormatTiff) {
    std::string why;
    EXPECT_TRUE(SamePixels(loaded, upright, &why)) << why;
  } else {
    // Upright scores about 28 dB (chroma subsampling of fine noise), any
    // wrong turn or mirror about 11.
    EXPECT_GT(Psnr(loaded, upright), 20.0);
  }

  // The probe must report the size after the turn, so that a caller who plans by it agrees with
  // what Load delivers.
  ImageHeader header;
  ASSERT_TRUE(ProbeImage(path, 0, header));
  EXPECT_EQ(header.orientation, orientation);
  EXPECT_EQ(header.width, kWidth);
  EXPECT_EQ(header.height, kHeight);
}

std::vector<OrientationCase> AllOrientations() {
  std::vector<OrientationCase> cases;
  // Two formats times eight orientations give 16 cases.
  for (uint32_t type : {kFormatJpeg, kFormatTiff})
    for (int orientation = 1; orientation <= 8; ++orientation) cases.push_back({orientation, type});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Tags, EveryOrientation, ::testing::ValuesIn(AllOrientations()), CaseName);

TEST(AutoOrient, OffKeepsThePixelsAsStored) {
  const CxImage upright = MakePlasma(kWidth, kHeight, 12);
  // Under orientation 6 the 64 x 48 picture is stored as 48 x 64, which is why width and height
  // are swapped in the checks below.
  const CxImage stored = StoredFor(upright, 6);
  const std::vector<uint8_t> file = TaggedFile(stored, kFormatTiff, {.orientation = 6});

  CxImage loaded;
  loaded.SetAutoOrient(false);
  ASSERT_TRUE(loaded.Decode(file.data(), file.size(), 0));
  EXPECT_EQ(loaded.GetExifOrientation(), 6);
  EXPECT_FALSE(loaded.WasTurnedUpright());
  EXPECT_EQ(loaded.GetOriginalWidth(), kHeight);
  EXPECT_EQ(loaded.GetOriginalHeight(), kWidth);
  EXPECT_TRUE(SamePixels(loaded, stored));

  // The setting outlives the file, like the other load settings.
  loaded.Destroy();
  EXPECT_FALSE(loaded.GetAutoOrient());
  CxImage copy(loaded);
  EXPECT_FALSE(copy.GetAutoOrient());
}

// The decoder sees the stored picture; a minimum size asked for means the
// upright one. Stored 256 x 64, shown 64 x 256: at least 16 x 64 upright is a
// quarter-scale decode. Read as a stored minimum it would need full size.
TEST(AutoOrient, ShrinkOnLoadMinimumMeansTheUprightSize) {
  const CxImage upright = MakePlasma(64, 256, 13);
  const std::vector<uint8_t> file =
      TaggedFile(StoredFor(upright, 8), kFormatJpeg, {.orientation = 8});

  CxImage loaded;
  loaded.SetDecodeMinSize(16, 64);
  ASSERT_TRUE(loaded.Decode(file.data(), file.size(), 0));
  EXPECT_EQ(loaded.GetWidth(), 16u);
  EXPECT_EQ(loaded.GetHeight(), 64u);
  EXPECT_EQ(loaded.GetOriginalWidth(), 64u);
  EXPECT_EQ(loaded.GetOriginalHeight(), 256u);

  // With auto-orient off the minimum is in stored terms, so the same request is written as 64 x 16
  // and again gives a quarter of 256 x 64.
  CxImage stored;
  stored.SetAutoOrient(false);
  stored.SetDecodeMinSize(64, 16);
  ASSERT_TRUE(stored.Decode(file.data(), file.size(), 0));
  EXPECT_EQ(stored.GetWidth(), 64u);
  EXPECT_EQ(stored.GetHeight(), 16u);
}

// ---- EXIF blocks made by hand ------------------------------------------------

// An EXIF APP1 payload: "Exif\0\0", a TIFF header and a first directory with
// an ImageDescription entry and an Orientation entry of the given form.
struct ExifBlock {
  bool bigEndian = false;
  uint16_t type = 3;  // SHORT
  uint32_t count = 1;
  uint32_t value = 6;
  // Counted from the byte order mark, not from the start of the payload; 8 is the first byte after
  // the TIFF header.
  uint32_t directoryOffset = 8;
  // Only the number written into the directory: Bytes() writes two entries whatever this says, so
  // a larger value promises entries that are not there.
  uint16_t entries = 2;

  // The full block is 44 bytes: 6 of signature, 8 of TIFF header, 2 of entry count, two entries of
  // 12 and 4 for the next directory. The cut cases below rely on these offsets.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b = {'E', 'x', 'i', 'f', 0, 0};
    auto u16 = [&](uint32_t v) { bigEndian ? PutBe16(b, v) : PutLe16(b, v); };
    auto u32 = [&](uint32_t v) { bigEndian ? PutBe32(b, v) : PutLe32(b, v); };
    b.insert(b.end(), bigEndian ? std::initializer_list<uint8_t>{'M', 'M'}
                                : std::initializer_list<uint8_t>{'I', 'I'});
    u16(42);
    u32(directoryOffset);
    u16(entries);
    u16(0x010E);
    u16(2);
    u32(4);
    // Four bytes fit in the entry's own value field, so the text stands there in place of an
    // offset.
    b.insert(b.end(), {'a', 'b', 'c', 0});  // ImageDescription
    u16(0x0112);
    u16(type);
    u32(count);
    // A SHORT fills the first two bytes of the four-byte value field and is padded after it.
    // Written as 32 bits in big-endian order, 6 would land in the last two bytes and read as 0.
    if (type == 3) {
      u16(value);
      u16(0);
    } else {
      u32(value);
    }
    u32(0);  // no next directory
    return b;
  }
};

// A JPEG with the APP1 payloads inserted right after its start marker.
std::vector<uint8_t> JpegWithApp1(const std::vector<std::vector<uint8_t>>& payloads) {
  std::vector<uint8_t> jpeg = EncodeToBytes(MakePlasma(kWidth, kHeight, 14), kFormatJpeg);
  std::vector<uint8_t> markers;
  for (const std::vector<uint8_t>& p : payloads) {
    markers.insert(markers.end(), {0xFF, 0xE1});
    // A JPEG segment length is big-endian whatever the EXIF byte order, and counts its own two
    // bytes but not the marker: a 44-byte block gets 46.
    PutBe16(markers, static_cast<uint32_t>(p.size() + 2));
    markers.insert(markers.end(), p.begin(), p.end());
  }
  // The start marker FF D8 takes two bytes and must stay first.
  jpeg.insert(jpeg.begin() + 2, markers.begin(), markers.end());
  return jpeg;
}

// Keeps the first size bytes; the callers pass less than the block's length, as a larger size
// would pad with zeros.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

struct BlockCase {
  const char* label;
  std::vector<std::vector<uint8_t>> app1;
  int expected;
  friend void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.label; }
};

// Expected 1 means that no usable orientation was found. Most broken blocks keep the value 6, so a
// reader that trusts them shows up. HugeLongValue has 6 in its low 16 bits and catches a reader
// that narrows before its range check. EntryCutInHalf keeps 34 bytes, which ends 6 bytes into the
// Orientation entry. MoreEntriesThanBytes still gives 6, because that entry lies whole before the
// data runs out.
std::vector<BlockCase> BlockCases() {
  const std::vector<uint8_t> xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n',
                                    's', '.', 'a', 'd', 'o', 'b', 'e', 0};
  return {
      {"LittleEndian", {ExifBlock{}.Bytes()}, 6},
      {"BigEndian", {ExifBlock{.bigEndian = true, .value = 8}.Bytes()}, 8},
      {"LongValue", {ExifBlock{.type = 4, .value = 3}.Bytes()}, 3},
      {"AfterAnXmpBlock", {xmp, ExifBlock{.value = 5}.Bytes()}, 5},
      {"OnlyTheFirstExifBlockCounts",
       {ExifBlock{.value = 2}.Bytes(), ExifBlock{.value = 7}.Bytes()},
       2},
      {"ValueZero", {ExifBlock{.value = 0}.Bytes()}, 1},
      {"ValueNine", {ExifBlock{.value = 9}.Bytes()}, 1},
      {"HugeLongValue", {ExifBlock{.type = 4, .value = 0x10006}.Bytes()}, 1},
      {"AsciiType", {ExifBlock{.type = 2}.Bytes()}, 1},
      {"TwoValues", {ExifBlock{.count = 2}.Bytes()}, 1},
      {"DirectoryBeyondTheEnd", {ExifBlock{.directoryOffset = 0xFFFFFFF0}.Bytes()}, 1},
      {"DirectoryInsideTheHeader", {ExifBlock{.directoryOffset = 4}.Bytes()}, 1},
      {"MoreEntriesThanBytes", {ExifBlock{.entries = 0xFFFF}.Bytes()}, 6},
      {"EntryCutInHalf", {Cut(ExifBlock{}.Bytes(), 6 + 8 + 2 + 12 + 6)}, 1},
      {"HeaderOnly", {Cut(ExifBlock{}.Bytes(), 6 + 8)}, 1},
      {"SignatureOnly", {Cut(ExifBlock{}.Bytes(), 6)}, 1},
      {"NoByteOrderMark",
       {[] {
         auto b = ExifBlock{}.Bytes();
         // Index 6 is the first byte after the signature, so the mark reads "XI".
         b[6] = 'X';
         return b;
       }()},
       1},
      {"NotExif",
       {[] {
         auto b = ExifBlock{}.Bytes();
         b[0] = 'e';
         return b;
       }()},
       1},
  };
}

class DamagedExif : public ::testing::TestWithParam<BlockCase> {};

// Whatever the block holds, the picture decodes at its size; only a sound
// orientation entry turns it.
TEST_P(DamagedExif, DecodesWithTheOrientationItCanRead) {
  const BlockCase& c = GetParam();
  const std::vector<uint8_t> file = JpegWithApp1(c.app1);
  CxImage loaded;
  ASSERT_TRUE(loaded.Decode(file.data(), file.size(), 0)) << loaded.GetLastError();
  EXPECT_EQ(loaded.GetExifOrientation(), c.expected);
  // Here the stored picture is 64 x 48, so orientations 5 to 8 show it as 48 x 64 and the others
  // leave its size alone.
  const bool quarter = c.expected >= 5;
  EXPECT_EQ(loaded.GetWidth(), quarter ? kHeight : kWidth);
  EXPECT_EQ(loaded.GetHeight(), quarter ? kWidth : kHeight);
}

std::string BlockName(const ::testing::TestParamInfo<BlockCase>& info) { return info.param.label; }

INSTANTIATE_TEST_SUITE_P(Blocks, DamagedExif, ::testing::ValuesIn(BlockCases()), BlockName);

TEST(DamagedExif, BitFlipsNeverCrash) {
  // The orientation sits in an APP1 segment in the JPEG and in the file's own directory in the
  // TIFF, so both ways of reaching it meet damaged bytes.
  DecodeSurvivesBitFlips(JpegWithApp1({ExifBlock{}.Bytes()}), kFormatJpeg, 200, 7);
  DecodeSurvivesBitFlips(TaggedFile(MakePlasma(40, 30, 15), kFormatTiff, {.orientation = 5}),
                         kFormatTiff, 200, 8);
}

}  // namespace
