// A still image that keeps its shape is converted a band of rows at a time;
// its output is the frame path's, byte for byte, and its plan holds no frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_conversion.h"
#include "libjpeg_files.h"
#include "photo_fixtures.h"
#include "preparation_plan.h"
#include "profile_fixtures.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

struct StreamCase {
  const char* name;
  std::vector<uint8_t> file;  // a JPEG
  const char* format;         // the output format
  int32_t fit = 0;            // fit within fit x fit; 0: full size
  bool autoOrient = true;
  bool incomplete = false;
};

JpegSamples SamplesOf(const CxImage& image, int components) {
  JpegSamples s{image.GetWidth(), image.GetHeight(), components, {}};
  for (uint32_t y = 0; y < image.GetHeight(); ++y)
    for (uint32_t x = 0; x < image.GetWidth(); ++x) {
      const RgbQuad c = image.GetPixelColor(x, y);
      if (components == 1) {
        s.data.push_back(c.rgbGreen);
      } else {
        s.data.insert(s.data.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
      }
    }
  if (components == 4) s.data = CmykFromSrgb(s.data, InkCmykProfile(), true);
  return s;
}

std::vector<uint8_t> Jpeg(const CxImage& image, uint8_t quality = 90) {
  CxImage copy = image;
  copy.SetJpegQuality(quality);
  return EncodeToBytes(copy, kFormatJpeg);
}

std::vector<StreamCase> Cases() {
  const CxImage plasma = MakePlasma(300, 200, 7);
  const CxImage large = MakePlasma(1000, 800, 8);
  std::vector<uint8_t> cut = Jpeg(plasma);
  cut.resize(cut.size() * 3 / 5);
  std::vector<uint8_t> profiled = Jpeg(plasma);
  CxImage tagged = plasma;
  tagged.SetIccProfile(LinearRgbProfile());
  LibjpegOptions cmyk{.space = JCS_YCCK};
  cmyk.icc = InkCmykProfile();
  LibjpegOptions plainCmyk{.space = JCS_CMYK};
  LibjpegOptions progressive{.progressive = true};
  LibjpegOptions greyProfiled{.space = JCS_GRAYSCALE};
  greyProfiled.icc = LinearGreyProfile();
  return {
      {"JpegToPngWithMetadata",
       TaggedFile(plasma, kFormatJpeg, {.orientation = 1, .camera = true, .xmp = true}), "PNG"},
      {"JpegToTiff", Jpeg(plasma), "TIF"},
      {"JpegResizedToJpeg", Jpeg(plasma, 75), "JPG", 120},
      {"JpegResizedToPng", Jpeg(plasma), "PNG", 250},
      {"ProfileKept", Jpeg(tagged), "PNG"},
      {"ProgressiveResized", WriteJpegWithLibjpeg(SamplesOf(plasma, 3), progressive), "JPG", 100},
      {"GreyToPng", WriteJpegWithLibjpeg(SamplesOf(plasma, 1), {.space = JCS_GRAYSCALE}), "PNG"},
      {"GreyToJpegTiff", WriteJpegWithLibjpeg(SamplesOf(plasma, 1), {.space = JCS_GRAYSCALE}),
       "TIF"},
      // Resized into colour: the grey profile's colours converted a band at a time.
      {"GreyProfileResized", WriteJpegWithLibjpeg(SamplesOf(plasma, 1), greyProfiled), "PNG", 150},
      {"AdobeYcckWithProfile", WriteJpegWithLibjpeg(SamplesOf(plasma, 4), cmyk), "PNG"},
      {"CmykResized", WriteJpegWithLibjpeg(SamplesOf(plasma, 4), plainCmyk), "JPG", 150},
      {"TruncatedWithWarning", cut, "PNG", 0, true, true},
      {"StoredOrientationKept", TaggedFile(plasma, kFormatJpeg, {.orientation = 6}), "PNG", 0,
       false},
      // Twice the target decides the DCT scale: 1/8, 1/4, 1/2 and full size.
      {"ShrunkToAnEighth", Jpeg(large), "JPG", 60},
      {"ShrunkToAQuarter", Jpeg(large), "JPG", 120},
      {"ShrunkToAHalf", Jpeg(large), "PNG", 240},
      {"DecodedFull", Jpeg(large), "JPG", 400},
  };
}

ConversionOptions OptionsFor(const StreamCase& c) {
  ConversionOptions options;
  options.szFormat = c.format;
  options.nQuality = 85;
  options.bAutoOrient = c.autoOrient;
  if (c.fit > 0) {
    options.SetResize(true);
    options.nResizeType = ResizeMode::FitWithin;
    options.nWidth = c.fit;
    options.nHeight = c.fit;
  }
  return options;
}

size_t FilesIn(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

}  // namespace

TEST(StreamedConversion, WritesTheBytesOfTheFramePath) {
  for (const StreamCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("in.jpg");
    ASSERT_TRUE(WriteFileBytes(path, c.file));
    const SourceFile source(path);
    const ConversionOptions options = OptionsFor(c);
    PreparationPlan plan = PlanPreparation(source, options);
    ASSERT_TRUE(plan.streams);
    const PreparedFile streamed = PrepareFile(source, options, dir.Path(), plan);
    plan.streams = false;
    const PreparedFile framed = PrepareFile(source, options, dir.Path(), plan);
    ASSERT_EQ(framed.failure, FileFailure::None);
    ASSERT_EQ(streamed.failure, FileFailure::None);
    EXPECT_EQ(streamed.warnings.incomplete, c.incomplete);
    EXPECT_EQ(framed.warnings.incomplete, c.incomplete);
    EXPECT_TRUE(ReadFileBytes(streamed.output.TempPath()) ==
                ReadFileBytes(framed.output.TempPath()));
  }
}

// Past its header the file ends long before its picture: the decoder fails
// half way through the rows, the file fails as unreadable as on the frame
// path, and its temporary is gone.
TEST(StreamedConversion, ADecoderFailingHalfWayFailsTheFileAndLeavesNothing) {
  TempDir dir;
  std::vector<uint8_t> file = Jpeg(MakeSolidImage(3000, 3000, RgbQuad{40, 90, 160, 0}));
  file.resize(1500);
  const std::string path = dir.File("in.jpg");
  ASSERT_TRUE(WriteFileBytes(path, file));
  TempDir out;
  const SourceFile source(path);
  const ConversionOptions options = OptionsFor({"cut", {}, "PNG"});
  PreparationPlan plan = PlanPreparation(source, options);
  ASSERT_TRUE(plan.streams);
  for (const bool streams : {true, false}) {
    plan.streams = streams;
    const PreparedFile prepared = PrepareFile(source, options, out.Path(), plan);
    EXPECT_EQ(prepared.failure, FileFailure::SourceLoad) << streams;
    EXPECT_TRUE(prepared.output.Empty());
    EXPECT_EQ(FilesIn(out.Path()), 0u);
  }
}

// The plan counts what a streamed file holds: a small fraction of the frame
// the same file needs when it is turned.
TEST(StreamedConversion, PlanHoldsNoFrame) {
  TempDir dir;
  const std::string path = dir.File("in.jpg");
  ASSERT_TRUE(WriteFileBytes(path, Jpeg(MakeSolidImage(3000, 2000, RgbQuad{40, 90, 160, 0}))));
  const uint64_t frame = uint64_t{3000} * 2000 * 3;
  for (const int32_t fit : {0, 1600}) {
    SCOPED_TRACE(fit);
    ConversionOptions options = OptionsFor({"", {}, "PNG", fit});
    const PreparationPlan streamed = PlanPreparation(SourceFile(path), options);
    ASSERT_TRUE(streamed.streams);
    EXPECT_LT(streamed.bytes, frame / 4);
    options.SetRotate(true);
    options.nRotateType = RotateType::Turn180;
    const PreparationPlan turned = PlanPreparation(SourceFile(path), options);
    EXPECT_FALSE(turned.streams);
    EXPECT_GT(turned.bytes, frame);
  }
}
