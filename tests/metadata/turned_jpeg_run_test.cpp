// A JPEG turned into a JPEG goes through its YCbCr planes: the conversion
// gives what the way through a frame gives, metadata and warnings included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion_options.h"
#include "file_conversion.h"
#include "image/cx_image.h"
#include "libjpeg_files.h"
#include "photo_fixtures.h"
#include "preparation_plan.h"
#include "profile_fixtures.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

class TurnedJpegRun : public ::testing::Test {
 protected:
  void SetUp() override {
    options.szFormat = "JPG";
    options.nQuality = 85;
    options.SetRotate(true);
    options.nRotateType = RotateType::Right90;
  }

  std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir.File(name);
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }

  PreparedFile Prepare(const std::string& path) {
    return PrepareFile(SourceFile(path), options, dir.Path());
  }

  // The way through a frame: turned upright on load, rotated, encoded.
  CxImage ThroughFrame(const std::string& path) const {
    CxImage image;
    EXPECT_TRUE(image.Load(path, 0));
    EXPECT_TRUE(options.nRotateType == RotateType::Right90 ? image.RotateRight()
                                                           : image.RotateLeft());
    image.SetJpegQuality(static_cast<uint8_t>(options.nQuality));
    return DecodeFromBytes(EncodeToBytes(image, kFormatJpeg));
  }

  TempDir dir;
  ConversionOptions options;
};

std::vector<uint8_t> Jpeg(const CxImage& image, int quality) {
  CxImage copy(image);
  copy.SetJpegQuality(static_cast<uint8_t>(quality));
  return EncodeToBytes(copy, kFormatJpeg);
}

}  // namespace

// A camera photo stored under orientation 6, with its tags, XMP, IPTC and
// profile: upright, then rotated, in one turn; the tags carried, the
// orientation reset, the pixel dimensions those of the output.
TEST_F(TurnedJpegRun, APhotoComesOutUprightAndTurnedWithItsMetadata) {
  const CxImage upright = MakePlasma(48, 64, 12);
  CxImage stored = StoredFor(upright, 6);
  stored.SetIccProfile(LinearRgbProfile());
  stored.SetJpegQuality(95);  // 4:4:4
  const std::string path =
      Put("photo.jpg",
          TaggedFile(stored, kFormatJpeg,
                     {.orientation = 6, .camera = true, .keywords = {"夜景"}, .xmp = true}));
  ASSERT_TRUE(PlanPreparation(SourceFile(path), options).turnsJpegPlanes);
  const PreparedFile file = Prepare(path);
  ASSERT_EQ(file.failure, FileFailure::None);
  EXPECT_FALSE(file.warnings.incomplete);
  const std::vector<uint8_t> written = ReadFileBytes(file.output.TempPath());
  const CxImage output = DecodeBytes(written, false);
  ASSERT_EQ(output.GetWidth(), 64u);
  ASSERT_EQ(output.GetHeight(), 48u);
  EXPECT_EQ(output.GetIccProfile(), LinearRgbProfile());
  EXPECT_GE(Psnr(output, ThroughFrame(path)), 40.0);
  const FoundTags tags = ReadTags(written);
  EXPECT_EQ(tags.Exif("Exif.Image.Orientation"), "1");
  EXPECT_EQ(tags.Exif("Exif.Image.Make"), kMake);
  EXPECT_EQ(tags.Exif("Exif.Photo.PixelXDimension"), "64");
  EXPECT_EQ(tags.Exif("Exif.Photo.PixelYDimension"), "48");
  EXPECT_EQ(tags.Xmp("Xmp.tiff.Orientation"), "1");
  EXPECT_EQ(tags.keywords, std::vector<std::string>{"夜景"});
}

// Which sources take the planes and which the frame; each converts.
TEST_F(TurnedJpegRun, OnlyGreyAnd444Or420SourcesTakeThePlanes) {
  const CxImage picture = MakePlasma(33, 20, 4);
  JpegSamples cmyk{8, 8, 4, std::vector<JSAMPLE>(8 * 8 * 4, 100)};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int quality;
    bool planes;
  };
  const Case cases[] = {
      {"4:4:4 at 85", Jpeg(picture, 95), 85, true},
      {"4:4:4 at 95", Jpeg(picture, 95), 95, true},
      {"4:2:0 at 85", Jpeg(picture, 80), 85, true},
      {"4:2:0 at 95", Jpeg(picture, 80), 95, false},  // no 4:2:0 to 4:4:4
      {"grey", Jpeg(MakeGreyImage(33, 20), 90), 85, true},
      {"CMYK", WriteJpegWithLibjpeg(cmyk, {.space = JCS_CMYK}), 85, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    options.nQuality = c.quality;
    const std::string path = Put("source.jpg", c.bytes);
    EXPECT_EQ(PlanPreparation(SourceFile(path), options).turnsJpegPlanes, c.planes);
    const PreparedFile file = Prepare(path);
    ASSERT_EQ(file.failure, FileFailure::None);
    const CxImage source = DecodeFromBytes(c.bytes);
    const CxImage output = DecodeFromBytes(ReadFileBytes(file.output.TempPath()));
    EXPECT_EQ(output.GetWidth(), source.GetHeight());
    EXPECT_EQ(output.GetHeight(), source.GetWidth());
  }
}

// A file cut short or damaged half way, or cut in its header: the same
// result and warning as the way through a frame (to PNG), and the source
// left as it was.
TEST_F(TurnedJpegRun, BadFilesFailOrWarnAsThroughAFrame) {
  const std::vector<uint8_t> whole = Jpeg(MakePlasma(200, 150, 8), 95);
  std::vector<uint8_t> damaged = whole;
  for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i)
    damaged[i] = static_cast<uint8_t>(i * 37);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"cut", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)},
      {"damaged", damaged},
      {"cut in the header", std::vector<uint8_t>(whole.begin(), whole.begin() + 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Put("bad.jpg", c.bytes);
    options.szFormat = "PNG";
    const PreparedFile throughFrame = Prepare(path);
    options.szFormat = "JPG";
    const PreparedFile file = Prepare(path);
    EXPECT_EQ(file.failure, throughFrame.failure);
    EXPECT_EQ(file.warnings.incomplete, throughFrame.warnings.incomplete);
    EXPECT_EQ(file.output.Empty(), throughFrame.output.Empty());
    EXPECT_EQ(ReadFileBytes(path), c.bytes);
    if (file.failure == FileFailure::None) {
      const CxImage output = DecodeFromBytes(ReadFileBytes(file.output.TempPath()));
      EXPECT_EQ(output.GetWidth(), 150u);
      EXPECT_EQ(output.GetHeight(), 200u);
    }
  }
}
