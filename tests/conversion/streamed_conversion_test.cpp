// A still image that keeps its shape is converted a band of rows at a time;
// its output is the frame path's, byte for byte, and its plan holds no frame.
// (A PNG shrinks on load its own way: resized, it stays on the frame path.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "file_conversion.h"
#include "libjpeg_files.h"
#include "libpng_files.h"
#include "libtiff_files.h"
#include "photo_fixtures.h"
#include "preparation_plan.h"
#include "profile_fixtures.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

struct StreamCase {
  const char* name;
  std::vector<uint8_t> file;  // a JPEG, PNG or TIFF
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

// The image with an alpha plane: a ramp across, clear at the left, with
// alpha a function of the palette index for palette images.
CxImage WithAlpha(CxImage image) {
  EXPECT_TRUE(image.AlphaCreate());
  for (uint32_t y = 0; y < image.GetHeight(); ++y)
    for (uint32_t x = 0; x < image.GetWidth(); ++x)
      image.AlphaScanLine(y)[x] = image.GetBpp() <= 8
                                      ? static_cast<uint8_t>(image.GetPixelIndex(x, y) * 37)
                                      : static_cast<uint8_t>(x * 255 / image.GetWidth());
  return image;
}

// A 16-bit RGB file with a transparent colour, as libpng writes it.
LibpngFile SixteenBitKeyed(bool interlaced) {
  LibpngFile f{.width = 60, .height = 40, .bitDepth = 16, .interlaced = interlaced};
  f.keyColour = png_color_16{0, 0x1200, 0x3400, 0x5600, 0};
  for (uint32_t y = 0; y < f.height; ++y) {
    std::vector<png_byte>& row = f.rows.emplace_back();
    for (uint32_t x = 0; x < f.width; ++x)
      for (const uint32_t v : {x * 1111, y * 1500, (x ^ y) * 997})
        row.insert(row.end(), {static_cast<png_byte>(v >> 8), static_cast<png_byte>(v)});
    const png_byte key[6] = {0x12, 0, 0x34, 0, 0x56, 0};
    if (y % 3 == 0) std::copy_n(key, 6, row.begin());  // one clear pixel in every third row
  }
  return f;
}

// A tiled TIFF of 16-bit planes with associated alpha, as libtiff writes it.
std::vector<uint8_t> PlanarTiff() {
  LibtiffPage page{.width = 70, .height = 45, .samples = 4, .bits = 16};
  page.planar = PLANARCONFIG_SEPARATE;
  page.extraSample = EXTRASAMPLE_ASSOCALPHA;
  page.tileWidth = page.tileLength = 32;
  page.pixels = [](uint16_t plane, uint32_t x0, uint32_t y, uint32_t count) {
    std::vector<uint8_t> bytes;
    for (uint32_t x = x0; x < x0 + count; ++x) {
      const uint32_t alpha = (x * 900 + y * 300) % 65536;
      const uint16_t v =
          plane == 3 ? static_cast<uint16_t>(alpha)
                     : static_cast<uint16_t>(alpha * (((x + plane * 7) * (y + 3)) % 256) / 255);
      bytes.insert(bytes.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    }
    return bytes;
  };
  return WriteTiffWithLibtiff({page}, false);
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
  CxImage keyed = MakePaletteImage(300, 200, 8, 4, 40);
  keyed.SetTransIndex(5);
  const std::vector<uint8_t> rgba = EncodeToBytes(WithAlpha(plasma), kFormatPng);
  const std::vector<uint8_t> indexAlpha =
      EncodeToBytes(WithAlpha(MakePaletteImage(300, 200, 4, 5)), kFormatPng);
  return {
      {"TiffResizedToJpeg", EncodeToBytes(plasma, kFormatTiff), "JPG", 160},
      {"GreyTiffToPng", EncodeToBytes(MakeGreyImage(300, 200, 9), kFormatTiff), "PNG"},
      {"AlphaTiffOverWhite", EncodeToBytes(WithAlpha(plasma), kFormatTiff), "JPG"},
      {"PlanarTiffToPng", PlanarTiff(), "PNG"},
      {"PlanarTiffResizedOverWhite", PlanarTiff(), "JPG", 50},
      {"PaletteToJpeg", EncodeToBytes(MakePaletteImage(300, 200, 8, 3), kFormatPng), "JPG"},
      {"OneBitToTiff", EncodeToBytes(MakePaletteImage(300, 200, 1, 6), kFormatPng), "TIF"},
      {"KeyedPaletteOverWhite", EncodeToBytes(keyed, kFormatPng), "JPG"},
      {"AlphaOverWhite", rgba, "JPG"},
      {"AlphaToTiff", rgba, "TIF"},
      {"GreyAlphaOverWhite", EncodeToBytes(WithAlpha(MakeGreyImage(300, 200, 9)), kFormatPng),
       "JPG"},
      {"IndexAlphaOverWhite", indexAlpha, "JPG"},
      {"PngWithProfile", EncodeToBytes(tagged, kFormatPng), "JPG"},
      {"SixteenBitKeyedOverWhite", WritePngWithLibpng(SixteenBitKeyed(false)), "JPG"},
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
    const uint8_t first = c.file.at(0);
    const std::string path = dir.File(first == 0x89   ? "in.png"
                                      : first == 0xFF ? "in.jpg"
                                                      : "in.tif");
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
  std::vector<uint8_t> jpeg = Jpeg(MakeSolidImage(3000, 3000, RgbQuad{40, 90, 160, 0}));
  jpeg.resize(1500);
  std::vector<uint8_t> png = EncodeToBytes(MakePlasma(300, 200, 3), kFormatPng);
  png.resize(png.size() / 2);
  for (const auto& [name, file] : {std::pair{"in.jpg", jpeg}, std::pair{"in.png", png}}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string path = dir.File(name);
    ASSERT_TRUE(WriteFileBytes(path, file));
    TempDir out;
    const SourceFile source(path);
    const ConversionOptions options = OptionsFor({"cut", {}, "TIF"});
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

// An interlaced PNG's rows come in passes, and a resized PNG shrinks on load
// as a frame: both stay on the frame path.
TEST(StreamedConversion, PngRowsOnlyWhenNonInterlacedAndFullSize) {
  TempDir dir;
  const std::string plain = dir.File("plain.png"), interlaced = dir.File("interlaced.png");
  ASSERT_TRUE(WriteFileBytes(plain, WritePngWithLibpng(SixteenBitKeyed(false))));
  ASSERT_TRUE(WriteFileBytes(interlaced, WritePngWithLibpng(SixteenBitKeyed(true))));
  EXPECT_TRUE(PlanPreparation(SourceFile(plain), OptionsFor({"", {}, "JPG"})).streams);
  EXPECT_FALSE(PlanPreparation(SourceFile(interlaced), OptionsFor({"", {}, "JPG"})).streams);
  EXPECT_FALSE(PlanPreparation(SourceFile(plain), OptionsFor({"", {}, "JPG", 30})).streams);
}
