#include <gtest/gtest.h>

#include <string>

#include "run_fixture.h"
#include "test_images.h"

namespace {

using OutputTransparency = ConversionRunTest;

// Four 8 x 8 blocks in a row: opaque blue, half transparent red, fully
// transparent magenta, a quarter opaque green.
constexpr uint32_t kBlock = 8;
constexpr RgbQuad kBlue{200, 40, 30, 255};
constexpr RgbQuad kRed{30, 30, 220, 128};
constexpr RgbQuad kHidden{255, 0, 255, 0};
constexpr RgbQuad kGreen{40, 180, 40, 64};

CxImage Translucent() {
  CxImage image;
  EXPECT_TRUE(image.Create(4 * kBlock, kBlock, 24));
  EXPECT_TRUE(image.AlphaCreate());
  const RgbQuad blocks[] = {kBlue, kRed, kHidden, kGreen};
  for (uint32_t y = 0; y < kBlock; ++y)
    for (uint32_t x = 0; x < 4 * kBlock; ++x) image.SetPixelColor(x, y, blocks[x / kBlock]);
  return image;
}

// A palette image whose transparent index holds magenta.
CxImage Keyed() {
  CxImage image = MakePaletteImage(4 * kBlock, kBlock, 8, 3, 16);
  const RgbQuad magenta{255, 0, 255, 0};
  image.GetPalette()[5] = magenta;
  for (uint32_t y = 0; y < kBlock; ++y)
    for (uint32_t x = 2 * kBlock; x < 3 * kBlock; ++x) image.SetPixelIndex(x, y, 5);
  image.SetTransIndex(5);
  return image;
}

uint8_t OverWhite(uint8_t value, uint8_t alpha) {
  return static_cast<uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

// The middle pixel of block b.
RgbQuad BlockColour(const CxImage& image, uint32_t b) {
  return image.GetPixelColor(b * kBlock + kBlock / 2, kBlock / 2);
}

void ExpectNear(RgbQuad got, RgbQuad want, int tolerance) {
  EXPECT_NEAR(got.rgbRed, want.rgbRed, tolerance);
  EXPECT_NEAR(got.rgbGreen, want.rgbGreen, tolerance);
  EXPECT_NEAR(got.rgbBlue, want.rgbBlue, tolerance);
}

// Formats without transparency get the picture as it shows over white, not
// the colours transparent pixels hide.
TEST_F(OutputTransparency, FormatsWithoutItGetThePictureOverWhite) {
  struct Case {
    const char* format;
    const char* extension;
    int tolerance;  // JPEG's losses
  };
  const Case cases[] = {{"JPG", "JPG", 6}, {"BMP", "BMP", 0}, {"PCX", "PCX", 0}};
  const std::string translucent = Put("translucent.png", Translucent(), kFormatPng);
  const std::string keyed = Put("keyed.gif", Keyed(), kFormatGif);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    job.options.szFormat = c.format;
    job.options.nOverwrite = OverwritePolicy::Overwrite;
    Run();
    const CxImage flat = Load(Out(std::string("translucent.") + c.extension));
    EXPECT_FALSE(flat.AlphaIsValid());
    for (uint32_t b = 0; b < 4; ++b) {
      const RgbQuad in = BlockColour(Translucent(), b);
      ExpectNear(
          BlockColour(flat, b),
          RgbQuad{OverWhite(in.rgbBlue, in.rgbReserved), OverWhite(in.rgbGreen, in.rgbReserved),
                  OverWhite(in.rgbRed, in.rgbReserved), 255},
          c.tolerance);
    }
    const CxImage keyedFlat = Load(Out(std::string("keyed.") + c.extension));
    ExpectNear(BlockColour(keyedFlat, 2), RgbQuad{255, 255, 255, 255}, c.tolerance);
    CxImage keyedOverWhite = Keyed();
    keyedOverWhite.GetPalette()[5] = RgbQuad{255, 255, 255, 0};
    keyedOverWhite.SetTransIndex(-1);
    if (c.tolerance == 0) {
      EXPECT_TRUE(SamePixels(keyedFlat, keyedOverWhite));
    }
  }
  EXPECT_EQ(owner.log.find("  错误: "), std::string::npos) << owner.log;
}

// GIF keeps one transparent index: pixels less than half opaque take it, the
// others show their colour opaque.
TEST_F(OutputTransparency, GifKeepsOneTransparentIndexAtHalfOpacity) {
  Put("translucent.png", Translucent(), kFormatPng);
  Put("opaque.bmp", MakePlasma(32, 8, 4), kFormatBmp);
  job.options.szFormat = "GIF";
  Run();
  // Resized, the palette image with a transparent index comes through an
  // alpha plane and is quantised again.
  job.sources = {Put("keyed.gif", Keyed(), kFormatGif)};
  job.options.SetResize(true);
  job.options.nResizeType = ResizeMode::IgnoreRatio;
  job.options.nWidth = 64;
  job.options.nHeight = 16;
  job.options.SetRename(true);
  job.options.szSuffix = "-large";
  Run();

  const CxImage gif = Load(Out("translucent.GIF"));
  ASSERT_GE(gif.GetTransIndex(), 0);
  const auto clear = static_cast<uint8_t>(gif.GetTransIndex());
  const uint32_t mid = kBlock / 2;
  EXPECT_NE(gif.GetPixelIndex(mid, mid), clear);
  EXPECT_NE(gif.GetPixelIndex(kBlock + mid, mid), clear);  // alpha 128
  EXPECT_EQ(gif.GetPixelIndex(2 * kBlock + mid, mid), clear);
  EXPECT_EQ(gif.GetPixelIndex(3 * kBlock + mid, mid), clear);  // alpha 64
  ExpectNear(BlockColour(gif, 0), kBlue, 8);
  ExpectNear(BlockColour(gif, 1), kRed, 8);

  const CxImage large = Load(Out("keyed-large.gif"));
  ASSERT_GE(large.GetTransIndex(), 0) << owner.log;
  EXPECT_EQ(large.GetPixelIndex(5 * kBlock, kBlock), large.GetTransIndex());
  EXPECT_NE(large.GetPixelIndex(kBlock, kBlock), large.GetTransIndex());
  EXPECT_EQ(Load(Out("opaque.GIF")).GetTransIndex(), -1);
}

}  // namespace
