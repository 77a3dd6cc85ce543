#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion_options.h"
#include "file_conversion.h"
#include "image/cx_image.h"
#include "photo_fixtures.h"
#include "profile_fixtures.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

// The camera picture is 48 x 64 upright, stored 64 x 48 under orientation 6,
// with every kind of metadata and a colour profile that changes mid tones.
constexpr uint32_t kWidth = 48;
constexpr uint32_t kHeight = 64;
const FixtureTags kCameraTags = {.orientation = 6,
                                 .camera = true,
                                 .thumbnail = true,
                                 .keywords = {"harbour", "夜景"},
                                 .xmp = true};

class MetadataRun : public ::testing::Test {
 protected:
  // Saves a JPEG source: the upright picture stored under the tags'
  // orientation, with the profile.
  std::string PutJpeg(const std::string& name, const CxImage& upright, const FixtureTags& tags,
                      const std::vector<uint8_t>& profile = LinearRgbProfile()) {
    CxImage stored = StoredFor(upright, tags.orientation ? tags.orientation : 1);
    stored.SetIccProfile(profile);
    stored.SetJpegQuality(95);
    return Put(name, TaggedFile(stored, kFormatJpeg, tags));
  }

  std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir.File(name);
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }

  // Converts to the format ("JPG", "PNG", ...) and expects success.
  std::vector<uint8_t> Convert(const std::string& source, const char* format) {
    options.szFormat = format;
    PreparedFile file = PrepareFile(SourceFile(source), options, dir.Path());
    EXPECT_EQ(file.failure, FileFailure::None) << source << " to " << format;
    EXPECT_EQ(file.kind, ProduceKind::StillImage);
    return ReadFileBytes(file.output.TempPath());
  }

  TempDir dir;
  ConversionOptions options;
};

// ---- orientation -------------------------------------------------------------

class OrientationRun : public MetadataRun, public ::testing::WithParamInterface<int> {};

// TIFF output: the engine reads its orientation tag too, so a tag left
// unchanged would turn the picture a second time when it is loaded.
TEST_P(OrientationRun, ComesOutUprightWithTheTagReset) {
  const int orientation = GetParam();
  const CxImage upright = MakePlasma(kWidth, kHeight, 21);
  const std::string source = PutJpeg("o.jpg", upright, {.orientation = orientation, .xmp = true});

  const std::vector<uint8_t> tiff = Convert(source, "TIF");
  const CxImage written = DecodeBytes(tiff);
  ASSERT_EQ(written.GetWidth(), kWidth);
  ASSERT_EQ(written.GetHeight(), kHeight);
  EXPECT_GT(Psnr(written, upright), 20.0);  // upright about 28 dB, any wrong turn about 11
  EXPECT_EQ(written.GetExifOrientation(), 1);
  const FoundTags tags = ReadTags(tiff);
  EXPECT_EQ(tags.Exif("Exif.Image.Orientation"), "1");
  EXPECT_EQ(tags.Xmp("Xmp.tiff.Orientation"), "1");
}

INSTANTIATE_TEST_SUITE_P(Tags, OrientationRun, ::testing::Range(1, 9));

TEST_F(MetadataRun, WithoutAutoOrientTheStoredPixelsKeepTheirTag) {
  const CxImage upright = MakePlasma(kWidth, kHeight, 22);
  const std::string source = PutJpeg("o.jpg", upright, {.orientation = 6});
  options.bAutoOrient = false;

  const std::vector<uint8_t> tiff = Convert(source, "TIF");
  EXPECT_EQ(ReadTags(tiff).Exif("Exif.Image.Orientation"), "6");
  const CxImage stored = DecodeBytes(tiff, false);
  EXPECT_EQ(stored.GetWidth(), kHeight);
  EXPECT_GT(Psnr(stored, StoredFor(upright, 6)), 20.0);
  // Shown by its tag, the output is still upright.
  EXPECT_GT(Psnr(DecodeBytes(tiff), upright), 20.0);
}

// ---- metadata through the transforms ---------------------------------------

struct KeepCase {
  const char* label;
  const char* format;
  void (*setUp)(ConversionOptions&);
  uint32_t width, height;
  friend void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.label; }
};

const KeepCase kKeepCases[] = {
    // The resize works on the upright 48 x 64: 18 x 24 fits 24 x 24.
    {"JpegResized", "JPG",
     [](ConversionOptions& o) {
       o.SetResize(true);
       o.nResizeType = ResizeMode::FitWithin;
       o.nWidth = o.nHeight = 24;
     },
     18, 24},
    {"PngRotated", "PNG",
     [](ConversionOptions& o) {
       o.SetRotate(true);
       o.nRotateType = RotateType::Right90;
     },
     kHeight, kWidth},
    {"TiffWatermarked", "TIF",
     [](ConversionOptions& o) {
       o.SetStamp(true);
       o.szStampText = "Quorvane";
     },
     kWidth, kHeight},
};

class KeepRun : public MetadataRun, public ::testing::WithParamInterface<KeepCase> {
 protected:
  // The camera photo converted with the case's options; the output's size
  // and profile are checked.
  std::vector<uint8_t> ConvertCameraPhoto() {
    const KeepCase& c = GetParam();
    const std::string source = PutJpeg("camera.jpg", MakePlasma(kWidth, kHeight, 23), kCameraTags);
    c.setUp(options);
    std::vector<uint8_t> output = Convert(source, c.format);
    const CxImage written = DecodeBytes(output);
    EXPECT_EQ(written.GetWidth(), c.width);
    EXPECT_EQ(written.GetHeight(), c.height);
    EXPECT_EQ(written.GetIccProfile(), LinearRgbProfile());
    return output;
  }
};

TEST_P(KeepRun, CarriesCameraDataKeywordsXmpAndProfile) {
  const KeepCase& c = GetParam();
  const FoundTags tags = ReadTags(ConvertCameraPhoto());
  EXPECT_EQ(tags.Exif("Exif.Image.Make"), kMake);
  EXPECT_EQ(tags.Exif("Exif.Image.Model"), kModel);
  EXPECT_EQ(tags.Exif("Exif.Photo.DateTimeOriginal"), kTakenAt);
  EXPECT_EQ(tags.Exif("Exif.Photo.FNumber"), "28/10");
  EXPECT_EQ(tags.Exif("Exif.Image.Orientation"), "1");
  EXPECT_EQ(tags.Exif("Exif.Photo.PixelXDimension"), std::to_string(c.width));
  EXPECT_EQ(tags.Exif("Exif.Photo.PixelYDimension"), std::to_string(c.height));
  EXPECT_EQ(tags.thumbnailBytes, 0u);
  EXPECT_EQ(tags.keywords, (std::vector<std::string>{"harbour", "夜景"}));
  EXPECT_EQ(tags.Xmp("Xmp.dc.creator"), kCreator);
  EXPECT_EQ(tags.Xmp("Xmp.xmp.Rating"), kRating);
  EXPECT_EQ(tags.Xmp("Xmp.exif.PixelXDimension"), std::to_string(c.width));
}

// Stripping takes everything but the colour profile; the picture still
// comes out upright.
TEST_P(KeepRun, StrippingKeepsOnlyTheProfile) {
  options.bKeepMetadata = false;
  const FoundTags tags = ReadTags(ConvertCameraPhoto());
  ASSERT_TRUE(tags.readable);
  for (const auto& [key, value] : tags.exif)  // a TIFF's own description of its pixels only
    EXPECT_EQ(key.rfind("Exif.Image.", 0), 0u) << key;
  for (const char* key : {"Exif.Image.Make", "Exif.Image.Model", "Exif.Image.Orientation"})
    EXPECT_EQ(tags.exif.count(key), 0u) << key;
  EXPECT_TRUE(tags.keywords.empty());
  EXPECT_TRUE(tags.xmp.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, KeepRun, ::testing::ValuesIn(kKeepCases),
                         [](const ::testing::TestParamInfo<KeepCase>& i) {
                           return std::string(i.param.label);
                         });

// ---- colours ---------------------------------------------------------------------

// Flat 16 x 16 patches, so that the JPEG source holds them nearly exactly.
CxImage Patches() {
  static constexpr RgbQuad kColours[] = {
      {32, 32, 32, 0}, {128, 128, 128, 0}, {30, 60, 200, 0}, {240, 180, 90, 0}};
  CxImage image;
  EXPECT_TRUE(image.Create(32, 32, 24));
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 32; ++x) image.SetPixelColor(x, y, kColours[(y / 16) * 2 + x / 16]);
  return image;
}

class ColourRun : public MetadataRun, public ::testing::WithParamInterface<const char*> {};

// Formats without profiles get the colours the profile meant, in sRGB.
TEST_P(ColourRun, FormatsWithoutProfilesGetSrgbPixels) {
  const std::string source =
      PutJpeg("patches.jpg", Patches(), {.camera = true, .keywords = {"k"}, .xmp = true});
  const CxImage decoded = DecodeBytes(ReadFileBytes(source));
  const CxImage written = DecodeBytes(Convert(source, GetParam()));
  ASSERT_EQ(written.GetWidth(), 32u);
  EXPECT_TRUE(written.GetIccProfile().empty());
  const int tolerance = std::string(GetParam()) == "GIF" ? 6 : 2;  // GIF: a reduced palette
  for (uint32_t y = 4; y < 32; y += 8)
    for (uint32_t x = 4; x < 32; x += 8) {
      const RgbQuad in = decoded.GetPixelColor(x, y), out = written.GetPixelColor(x, y);
      EXPECT_NEAR(out.rgbRed, SrgbFromLinear(in.rgbRed), tolerance) << x << "," << y;
      EXPECT_NEAR(out.rgbGreen, SrgbFromLinear(in.rgbGreen), tolerance) << x << "," << y;
      EXPECT_NEAR(out.rgbBlue, SrgbFromLinear(in.rgbBlue), tolerance) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ColourRun, ::testing::Values("BMP", "PCX", "GIF"));

// A format that holds the profile keeps it with the pixels as they were.
TEST_F(MetadataRun, FormatsWithProfilesKeepThePixelsAsTheyAre) {
  const std::string source = PutJpeg("patches.jpg", Patches(), {});
  const CxImage written = DecodeBytes(Convert(source, "PNG"));
  EXPECT_TRUE(SamePixels(written, DecodeBytes(ReadFileBytes(source))));
  EXPECT_EQ(written.GetIccProfile(), LinearRgbProfile());
}

// ---- damage ------------------------------------------------------------------------

class DamagedRun : public MetadataRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedRun, ACorruptExifBlockStillConverts) {
  CxImage stored = MakePlasma(kWidth, kHeight, 24);
  const std::string source = Put(
      "damaged.jpg", WithDamagedExif(TaggedFile(stored, kFormatJpeg,
                                                {.orientation = 6, .camera = true, .xmp = true})));
  options.SetResize(true);
  options.nResizeType = ResizeMode::IgnoreRatio;
  options.nWidth = 20;
  options.nHeight = 10;

  const std::vector<uint8_t> output = Convert(source, GetParam());
  const CxImage written = DecodeBytes(output);
  EXPECT_EQ(written.GetWidth(), 20u);
  EXPECT_EQ(written.GetHeight(), 10u);
  // The rest of the metadata is carried.
  EXPECT_EQ(ReadTags(output).Xmp("Xmp.dc.creator"), kCreator);
}

INSTANTIATE_TEST_SUITE_P(Formats, DamagedRun, ::testing::Values("JPG", "PNG", "TIF"));

}  // namespace
