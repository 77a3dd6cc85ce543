/*
 * Converts generated pictures end to end and checks the written files: their size, orientation,
 * watermark, JPEG quality and palette. A typical test stores a source with Put, sets job.options,
 * calls Run and loads the output, then compares it with a result worked out separately from the
 * source. BMP and PNG outputs are used where pixels are compared, because they add no loss of
 * their own. The shrink-on-load tests build their own jobs and call ConvertThreadProc directly, as
 * they need a fresh folder for each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "case_label.h"
#include "colour_quantizer.h"
#include "file_parts.h"
#include "image/qt_bridge.h"
#include "run_fixture.h"
#include "test_images.h"

namespace {

// ---- resize ---------------------------------------------------------------

struct ResizeRunCase {
  const char* label;
  ResizeMode mode;
  // The side a mode does not use is 0 in the table, so a run that read it would give a wrong size.
  int32_t width, height;
  bool dontEnlarge;
  uint32_t expectedW, expectedH;
  friend void PrintTo(const ResizeRunCase& c, std::ostream* os) { *os << c.label; }
};

class ResizeRun : public ConversionRunTest, public ::testing::WithParamInterface<ResizeRunCase> {};

// The source is 120 x 80.
TEST_P(ResizeRun, WritesTheComputedSize) {
  const ResizeRunCase& c = GetParam();
  // The 3:2 shape makes a mix-up of width and height show in the expected sizes.
  const CxImage source = MakePlasma(120, 80, 5);
  const std::string path = Put("s.bmp", source, kFormatBmp);
  job.options.SetResize(true);
  job.options.nResizeType = c.mode;
  job.options.nWidth = c.width;
  job.options.nHeight = c.height;
  job.options.bDontEnlarge = c.dontEnlarge;
  Run();

  EXPECT_EQ(owner.log, From(path) + To(Out("s.bmp")) + "\r\n总计文件: 1; 已转换: 1; 错误: 0。");
  const CxImage written = Load(Out("s.bmp"));
  EXPECT_EQ(written.GetWidth(), c.expectedW);
  EXPECT_EQ(written.GetHeight(), c.expectedH);
  // Where the size stays 120 x 80 the pixels must come through untouched, so a resampling pass
  // that happens to keep the size would have to be lossless to go unnoticed.
  if (c.expectedW == 120 && c.expectedH == 80) {
    EXPECT_TRUE(SamePixels(written, source));
  }
}

using enum ResizeMode;

// The fitting modes scale both sides by one factor: 60 x 60 allows 60/120 and 60/80, the smaller
// is 0.5, and the result is 60 x 40. With dontEnlarge a factor above 1 leaves the source size, so
// 240 x 240 gives 120 x 80. IgnoreRatio with dontEnlarge resizes only if both sides shrink: 60 x
// 100 would raise the height from 80, so nothing is resized.
const ResizeRunCase kResizeRunCases[] = {
    {"FitWithinShrinks", FitWithin, 60, 60, false, 60, 40},
    {"FitWithinShrinksDespiteDontEnlarge", FitWithin, 60, 60, true, 60, 40},
    {"FitWithinEnlarges", FitWithin, 240, 240, false, 240, 160},
    {"FitWithinDontEnlarge", FitWithin, 240, 240, true, 120, 80},
    {"FitWidthShrinks", FitWidth, 60, 0, true, 60, 40},
    {"FitWidthEnlarges", FitWidth, 180, 0, false, 180, 120},
    {"FitWidthDontEnlarge", FitWidth, 180, 0, true, 120, 80},
    {"FitHeightShrinks", FitHeight, 0, 20, true, 30, 20},
    {"FitHeightEnlarges", FitHeight, 0, 160, false, 240, 160},
    {"FitHeightDontEnlarge", FitHeight, 0, 160, true, 120, 80},
    {"IgnoreRatio", IgnoreRatio, 60, 100, false, 60, 100},
    {"IgnoreRatioOneSideGrows", IgnoreRatio, 60, 100, true, 120, 80},
    {"IgnoreRatioBothShrink", IgnoreRatio, 100, 50, true, 100, 50},
    {"IgnoreRatioSameWidth", IgnoreRatio, 120, 50, true, 120, 80},  // strictly smaller only
};

INSTANTIATE_TEST_SUITE_P(Cases, ResizeRun, ::testing::ValuesIn(kResizeRunCases), CaseLabel());

// ---- rotation ---------------------------------------------------------------

struct RotationCase {
  const char* label;
  RotateType rotateType;
  bool (CxImage::*expectedOp)();  // null: unchanged
  friend void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.label; }
};

class RotationRun : public ConversionRunTest, public ::testing::WithParamInterface<RotationCase> {};

// The expected picture comes from applying the image class's own turn to the source in memory, so
// this checks which turn the run picks, not whether the turn itself is right.
TEST_P(RotationRun, TurnsThePicture) {
  const CxImage source = MakePlasma(30, 20, 8);
  const std::string path = Put("r.bmp", source, kFormatBmp);
  job.options.SetRotate(true);
  job.options.nRotateType = GetParam().rotateType;
  Run();

  EXPECT_EQ(owner.log, From(path) + To(Out("r.bmp")) + "\r\n总计文件: 1; 已转换: 1; 错误: 0。");
  CxImage expected = source;
  if (GetParam().expectedOp) {
    ASSERT_TRUE((expected.*GetParam().expectedOp)());
  }
  std::string why;
  EXPECT_TRUE(SamePixels(Load(Out("r.bmp")), expected, &why)) << why;
}

// The last case casts 7 to the enum: the run must still write the file and count it as converted,
// with the picture unturned.
const RotationCase kRotationCases[] = {
    {"Minus90", RotateType::Left90, &CxImage::RotateLeft},
    {"Plus90", RotateType::Right90, &CxImage::RotateRight},
    {"HalfTurn", RotateType::Turn180, &CxImage::Rotate180},
    {"OtherValue", static_cast<RotateType>(7), nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, RotationRun, ::testing::ValuesIn(kRotationCases), CaseLabel());

using Pipeline = ConversionRunTest;

// Checks the half turn by coordinates, without relying on Rotate180 for the expectation.
TEST_F(Pipeline, HalfTurnIsNotAMirrorImage) {
  const CxImage source = MakePlasma(30, 20, 9);
  Put("r.bmp", source, kFormatBmp);
  job.options.SetRotate(true);
  job.options.nRotateType = RotateType::Turn180;
  Run();
  const CxImage written = Load(Out("r.bmp"));
  ASSERT_EQ(written.GetWidth(), 30u);
  // A half turn reverses both axes, so (3,17) must show the source's (26,2). A flip of one axis
  // would show (3,2) or (26,17) instead.
  for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{29u, 0u}, std::pair{3u, 17u}})
    EXPECT_EQ(written.GetPixelColor(x, y), source.GetPixelColor(29 - x, 19 - y)) << x << "," << y;
}

// Turned first, 120 x 80 becomes 80 x 120, and a width of 40 halves it to 40 x 60. Resized first,
// the picture would end up 40 pixels high.
TEST_F(Pipeline, ResizeAfterRotationUsesTheTurnedSize) {
  Put("r.bmp", MakePlasma(120, 80), kFormatBmp);
  job.options.SetRotate(true);
  job.options.nRotateType = RotateType::Left90;
  job.options.SetResize(true);
  job.options.nResizeType = ResizeMode::FitWidth;
  job.options.nWidth = 40;
  Run();
  const CxImage written = Load(Out("r.bmp"));
  EXPECT_EQ(written.GetWidth(), 40u);
  EXPECT_EQ(written.GetHeight(), 60u);
}

// The height is 333 * 500 / 1000 = 166.5, cut to 166. Worked out from a reduced decode of 500 x
// 167 it would be 167, so the original size has to be carried along.
TEST_F(Pipeline, ShrinkOnLoadGivesTheSizeOfAFullDecode) {
  // A JPEG decoder may deliver 500 x 167 for these; the arithmetic still
  // works from 1000 x 333.
  struct Case {
    RotateType rotateType;
    ResizeMode mode;
    uint32_t expectedW, expectedH;
  };
  // The second case turns the picture to 333 x 1000 before fitting the height, so the same
  // rounding falls on the width.
  const Case cases[] = {{RotateType::None, ResizeMode::FitWidth, 500, 166},
                        {RotateType::Right90, ResizeMode::FitHeight, 166, 500}};
  for (const Case& c : cases) {
    TempDir folder;
    ConversionJob one;
    one.options.szOutDir = folder.File("out");
    std::filesystem::create_directory(one.options.szOutDir);
    one.options.SetResize(true);
    one.options.nResizeType = c.mode;
    // Both sides are set, but each mode reads just one: taken as a box, 500 x 500 would be no
    // different here, as the long side is the one fitted.
    one.options.nWidth = one.options.nHeight = 500;
    one.options.SetRotate(c.rotateType != RotateType::None);
    one.options.nRotateType = c.rotateType;
    const std::string source = folder.File("wide.jpg");
    ASSERT_TRUE(MakePlasma(1000, 333).Save(source, kFormatJpeg));
    one.sources = {source};
    ConvertThreadProc(one, owner, stop);
    const CxImage written = Load(folder.File("out/wide.jpg"));
    EXPECT_EQ(written.GetWidth(), c.expectedW) << static_cast<int>(c.rotateType);
    EXPECT_EQ(written.GetHeight(), c.expectedH) << static_cast<int>(c.rotateType);
  }
}

// Detail up to the limit a pixel grid can hold: rings whose frequency grows
// from the centre, reaching half a cycle a pixel at the middle of each side.
CxImage MakeZonePlate(uint32_t size) {
  CxImage plate;
  plate.Create(size, size, 24, kFormatBmp);
  const double half = size / 2.0, pi = std::acos(-1.0);
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x) {
      const double dx = x - half, dy = y - half;
      // The phase pi * r² / size changes by 2 * pi * dx / size a pixel, which at dx = size / 2 is
      // pi, or half a cycle. The values run from 0.5 to 254.5 and round to 1 to 255, so the cast
      // cannot overflow.
      const auto v = static_cast<uint8_t>(
          std::lround(127.5 + 127.0 * std::cos(pi * (dx * dx + dy * dy) / size)));
      plate.SetPixelColor(x, y, RgbQuad{v, v, v, 0});
    }
  return plate;
}

// A 2048-pixel JPEG fitted into 512 x 512, against the engine's resampling of
// the pixels before encoding: the run (shrinking on load) beside a full decode
// resampled and beside a decode straight to the target size.
struct ShrinkQualityCase {
  // Used in SCOPED_TRACE, which names the case in a failure message.
  const char* label;
  CxImage (*make)(uint32_t size);
  uint8_t quality;
  double belowFullDecode;        // the most the run may lose to a full decode, dB
  double aboveStraightToTarget;  // the least it gains over a decode to the target, dB
};

CxImage Photo(uint32_t size) { return MakePlasma(size, size, 3); }

// The zone plate's finest rings lie beyond what a decode at half size holds,
// so only its aliasing is bounded.
const ShrinkQualityCase kShrinkQualityCases[] = {
    {"Photo", Photo, 85, 0.5, 1.0},
    {"ZonePlateDoesNotAlias", MakeZonePlate, 100, std::numeric_limits<double>::infinity(), 5.0},
};

// Each of the three results is scored by PSNR against the same reference, so the scores can be
// compared with each other. An infinite belowFullDecode makes the first bound pass for any finite
// score, which leaves only the second.
TEST(ShrinkOnLoad, KeepsTheQualityOfAFullDecode) {
  constexpr uint32_t kSize = 2048, kTarget = 512;
  for (const ShrinkQualityCase& c : kShrinkQualityCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const CxImage pristine = c.make(kSize);
    CxImage reference = pristine;
    // Resampled with the same mode as decodeAndResample, so the scores differ by what encoding and
    // decoding did and not by the filter.
    ASSERT_TRUE(reference.Resample(kTarget, kTarget, 0));
    CxImage stored = pristine;
    stored.SetJpegQuality(c.quality);
    const std::string path = dir.File("p.jpg");
    ASSERT_TRUE(stored.Save(path, kFormatJpeg));
    // uint32_t least: the size asked of the decoder (0: full).
    auto decodeAndResample = [&](uint32_t least) {
      CxImage image;
      // Has to come before Load, since it steers the decoding.
      image.SetDecodeMinSize(least, least);
      EXPECT_TRUE(image.Load(path, kFormatJpeg));
      EXPECT_TRUE(image.Resample(kTarget, kTarget, 0));
      return Psnr(image, reference);
    };
    // The straight decode leaves the reduction from 2048 to the decoder as far as it can go, and
    // so shows what shrinking too far on load would cost.
    const double full = decodeAndResample(0), straight = decodeAndResample(kTarget);

    ConversionJob job;
    job.sources = {path};
    job.options.szOutDir = dir.File("out");
    std::filesystem::create_directory(job.options.szOutDir);
    // PNG is lossless, so storing the output does not lower the run's score.
    job.options.szFormat = "PNG";
    job.options.SetResize(true);
    job.options.nResizeType = ResizeMode::IgnoreRatio;
    job.options.nWidth = job.options.nHeight = kTarget;
    RecordingOwner owner;
    std::atomic<bool> stop{false};
    ASSERT_EQ(ConvertThreadProc(job, owner, stop), 0);
    CxImage written;
    ASSERT_TRUE(written.Load(dir.File("out/p.PNG"), 0));
    const double run = Psnr(written, reference);
    // A higher PSNR means closer to the reference, so both bounds are lower limits on the run.
    EXPECT_GE(run, full - c.belowFullDecode) << "full decode " << full << " dB";
    EXPECT_GE(run, straight + c.aboveStraightToTarget) << "straight to the target " << straight;
  }
}

// ---- watermark and JPEG quality ------------------------------------------------

LogFont StampFont() {
  LogFont font;
  // By the LOGFONT convention a negative height gives the character height in pixels rather than
  // the cell height, and a weight of 700 is bold.
  font.lfHeight = -16;
  font.lfWeight = 700;
  return font;
}

TEST_F(Pipeline, WatermarkSitsInTheBottomRightCorner) {
  // The job keeps only a pointer to the font, so it must live until Run returns.
  const LogFont font = StampFont();
  CxImage source;
  ASSERT_TRUE(source.Create(160, 60, 24));  // black, so any drawn pixel shows
  Put("w.bmp", source, kFormatBmp);
  job.options.SetStamp(true);
  job.options.szStampText = "Quorvane";
  job.options.crStampColor = MakeColorRef(255, 255, 255);
  job.options.pStampFont = &font;
  Run();

  const CxImage written = Load(Out("w.bmp"));
  const int32_t textWidth = MeasureTextWidth(font, "Quorvane");
  // Guards the bounds below: a width near zero would put the expected box in the wrong place.
  ASSERT_GT(textWidth, 20);
  const int32_t left = 160 - textWidth - 10, baseline = 60 - 10;
  // Lit pixels only in the text's box, which ends 10 pixels from the right
  // and bottom edges (a pixel of slack for smoothing).
  int lit = 0;
  // Start values outside the picture, so the first lit pixel replaces them all. If nothing were
  // drawn they would pass the three bounds below, and only the count of lit pixels would catch it.
  int32_t minX = 160, maxX = -1, maxY = -1;
  for (uint32_t y = 0; y < 60; ++y)
    for (uint32_t x = 0; x < 160; ++x) {
      const RgbQuad c = written.GetPixelColor(x, y);
      if (c.rgbRed + c.rgbGreen + c.rgbBlue == 0) continue;
      ++lit;
      minX = std::min(minX, static_cast<int32_t>(x));
      maxX = std::max(maxX, static_cast<int32_t>(x));
      maxY = std::max(maxY, static_cast<int32_t>(y));
    }
  EXPECT_GT(lit, 50);
  EXPECT_GE(minX, left - 1);
  EXPECT_LE(maxX, left + textWidth + 1);
  EXPECT_LE(maxY, baseline + 1);
}

// The first quantisation table of a JPEG file (marker DQT, ITU T.81 B.2.4.1).
std::vector<uint8_t> FirstQuantTable(const std::vector<uint8_t>& jpeg) {
  const size_t dqt = FindJpegMarker(jpeg, 0xDB);
  // The test for npos comes first because adding to it would wrap round to a small number. Returns
  // an empty table if the marker is absent or the 64 entries would run past the end.
  if (dqt == std::string::npos || dqt + 5 + 64 > jpeg.size()) return {};
  // Skips five bytes: two for the marker, two for the segment length and one for precision and
  // table number. The 64 entries are read as one byte each.
  const auto begin = jpeg.begin() + static_cast<std::ptrdiff_t>(dqt + 5);
  return {begin, begin + 64};
}

// The table follows from the quality setting and not from the picture, so a small probe image can
// stand for any file saved at that quality.
std::vector<uint8_t> QuantTableAt(uint8_t quality) {
  CxImage probe = MakePlasma(16, 16);
  probe.SetJpegQuality(quality);
  return FirstQuantTable(EncodeToBytes(probe, kFormatJpeg));
}

struct QualityCase {
  const char* label;
  // An empty text leaves the stamp option on with nothing to draw, in which case the requested
  // quality must hold.
  const char* stampText;
  uint8_t expectedQuality;
  friend void PrintTo(const QualityCase& c, std::ostream* os) { *os << c.label; }
};

class JpegQualityRun : public ConversionRunTest,
                       public ::testing::WithParamInterface<QualityCase> {};

// The job asks for quality 60; a stamp with text must raise it to 95. The quality is not read from
// the file directly but recognised by its quantisation table.
TEST_P(JpegQualityRun, WatermarkRaisesTheQualityTo95) {
  const LogFont font = StampFont();
  Put("q.bmp", MakePlasma(64, 48), kFormatBmp);
  job.options.szFormat = "JPG";
  job.options.nQuality = 60;
  job.options.SetStamp(true);
  job.options.szStampText = GetParam().stampText;
  job.options.pStampFont = &font;
  Run();

  const std::vector<uint8_t> table = FirstQuantTable(ReadFileBytes(Out("q.JPG")));
  // Without this, two missing tables would compare equal as empty vectors.
  ASSERT_EQ(table.size(), 64u);
  EXPECT_EQ(table, QuantTableAt(GetParam().expectedQuality));
  // Shows that the two qualities can be told apart at all, so the match above means something.
  EXPECT_NE(QuantTableAt(95), QuantTableAt(60));
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegQualityRun,
                         ::testing::Values(QualityCase{"Watermark", "mark", 95},
                                           QualityCase{"NoWatermarkText", "", 60}),
                         CaseLabel());

// JPEG has no palettes, so the coloured one has to be expanded to 24 bits, while a grey picture
// fits a single 8-bit channel and stays at 8.
TEST_F(Pipeline, PaletteBecomes24BitsForJpegUnlessGrey) {
  Put("c.bmp", MakePaletteImage(32, 32, 8, 4), kFormatBmp);
  Put("g.bmp", MakeGreyImage(32, 32, 4), kFormatBmp);
  job.options.szFormat = "JPG";
  job.options.SetRotate(true);
  job.options.nRotateType = RotateType::Right90;
  Run();
  EXPECT_EQ(Load(Out("c.JPG")).GetBpp(), 24u);
  EXPECT_EQ(Load(Out("g.JPG")).GetBpp(), 8u);
}

// ---- GIF colour reduction ---------------------------------------------------------

// The octree table of an image with at most 256 colours depends only on its
// set of colours, so turning the picture does not change it.
std::vector<RgbQuad> OctreeTable(const CxImage& image) {
  CColourQuantizer q(256, 6);
  EXPECT_TRUE(q.ProcessImage(image.GetDIB(), image.GetDIBSize()));
  std::array<RgbQuad, 256> table{};
  // Only the first n entries are filled; the rest of the array stays zero and is cut off below.
  const size_t n = q.SetColorTable(table);
  std::vector<RgbQuad> out(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(n));
  // Cleared here and in LeadingPalette, so that the comparisons look at colour alone.
  for (RgbQuad& c : out) c.rgbReserved = 0;
  return out;
}

// Takes at most n entries, because a GIF colour table has a power of two for its size and may go
// on after the colours in use. A shorter palette gives a shorter vector, which then fails the
// comparison.
std::vector<RgbQuad> LeadingPalette(const CxImage& image, size_t n) {
  std::vector<RgbQuad> out;
  for (uint32_t i = 0; i < n && i < image.GetNumColors(); ++i) {
    RgbQuad c = image.GetPaletteColor(i);
    c.rgbReserved = 0;
    out.push_back(c);
  }
  return out;
}

TEST_F(Pipeline, GifOutputGetsTheOctreePalette) {
  const CxImage source = MakePaletteImage(40, 40, 8, 6);
  Put("p.bmp", source, kFormatBmp);
  job.options.szFormat = "GIF";
  Run();

  const std::vector<RgbQuad> table = OctreeTable(source);
  const CxImage written = Load(Out("p.GIF"));
  EXPECT_EQ(written.GetBpp(), 8u);
  // Compares the order too: a palette with the same colours in the source's order would fail.
  EXPECT_EQ(LeadingPalette(written, table.size()), table);
}

TEST_F(Pipeline, OneFrameGifIsQuantisedAsAStillImage) {
  const CxImage source = MakePaletteImage(40, 40, 8, 11);
  Put("one.gif", source, kFormatGif);
  // Gives the run a picture to change and encode again; the turn keeps the set of colours, so the
  // table of the unturned source still applies.
  job.options.SetRotate(true);
  job.options.nRotateType = RotateType::Right90;
  Run();

  const std::vector<RgbQuad> table = OctreeTable(source);
  // The source's own palette must differ from the octree's, or a run that merely kept it would
  // pass.
  ASSERT_NE(LeadingPalette(source, table.size()), table);
  EXPECT_EQ(LeadingPalette(Load(Out("one.gif")), table.size()), table);
}

TEST_F(Pipeline, GifKeepsAPaletteOfExactlyEightEntries) {
  // Eight entries in a 4-bit image: a power of two, which a GIF colour table can hold without
  // padding.
  const CxImage source = MakePaletteImage(40, 40, 4, 6, 8);
  ASSERT_EQ(source.GetNumColors(), 8u);
  Put("e.bmp", source, kFormatBmp);
  job.options.szFormat = "GIF";
  Run();

  const CxImage written = Load(Out("e.GIF"));
  std::string why;
  EXPECT_TRUE(SamePixels(written, source, &why)) << why;
  // Matching pixels alone would not show a reordered palette with remapped indices, so the entries
  // are compared in order as well.
  EXPECT_EQ(LeadingPalette(written, 8), LeadingPalette(source, 8));
}

}  // namespace
