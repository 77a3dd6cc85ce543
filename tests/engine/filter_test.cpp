/*
 * Checks CxImage::Filter, which applies a square kernel of weights to the colours, divides the
 * sum, adds an offset and clamps to 0..255. Small generated images make the results predictable,
 * and an untouched copy or a direct formula gives the expected pixels. The cases cover flat areas,
 * edges, kernel orientation, borders, palette images and refused arguments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "image/cx_image.h"
#include "test_images.h"

namespace {

// The weights add up to 15 - 8 = 7, so with divisor 7 a flat area keeps its value.
const int32_t kSharpen[9] = {-1, -1, -1, -1, 15, -1, -1, -1, -1};

}  // namespace

TEST(Filter, SharpenLeavesFlatImagesAloneToTheBorder) {
  const RgbQuad colours[] = {
      {0, 0, 0, 0}, {128, 128, 128, 0}, {255, 255, 255, 0}, {10, 200, 77, 0}};
  for (const RgbQuad& c : colours) {
    // Border pixels count too: with repeated edges the nine samples are all c and give 7 * c / 7 =
    // c, while samples of 0 outside the image would change the result.
    const CxImage src = MakeSolidImage(9, 7, c);
    CxImage img(src);
    ASSERT_TRUE(img.Filter(kSharpen, 3, 7, 0));
    std::string why;
    EXPECT_TRUE(SamePixels(img, src, &why)) << why;
  }
}

TEST(Filter, SharpenRaisesTheContrastOfAnEdge) {
  CxImage img = MakeSolidImage(20, 10, RgbQuad{100, 100, 100, 0});
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 10; x < 20; ++x) img.SetPixelColor(x, y, RgbQuad{150, 150, 150, 0});
  ASSERT_TRUE(img.Filter(kSharpen, 3, 7, 0));
  for (uint32_t y = 0; y < 10; ++y) {
    // Next to the edge a pixel has five neighbours of its own side and three
    // of the other: the dark side gets darker, the light side lighter.
    EXPECT_EQ(img.GetPixelColor(9, y).rgbGreen, (15 * 100 - 5 * 100 - 3 * 150) / 7) << y;
    // Integer division truncates: this side gives 1200 / 7 = 171, up from 150, and the dark side
    // 550 / 7 = 78, down from 100.
    EXPECT_EQ(img.GetPixelColor(10, y).rgbGreen, (15 * 150 - 5 * 150 - 3 * 100) / 7) << y;
    // The outer columns lie far from the edge, so their neighbours, repeated ones included, are
    // all equal.
    EXPECT_EQ(img.GetPixelColor(0, y).rgbGreen, 100) << y;
    EXPECT_EQ(img.GetPixelColor(19, y).rgbGreen, 150) << y;
  }
}

TEST(Filter, KernelRowsRunTopDownAndBordersRepeat) {
  // Only the top-left weight: every pixel takes its upper-left neighbour,
  // the first row and column take themselves.
  const int32_t upperLeft[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  const CxImage src = MakePlasma(11, 8, 9);
  CxImage img(src);
  ASSERT_TRUE(img.Filter(upperLeft, 3, 1, 0));
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 11; ++x) {
      // x and y are unsigned, so 0 - 1 would wrap to a huge coordinate; the first row and column
      // are held at 0 instead.
      RgbQuad want = src.GetPixelColor(x == 0 ? 0 : x - 1, y == 0 ? 0 : y - 1);
      ASSERT_EQ(img.GetPixelColor(x, y), want) << x << "," << y;
    }
}

TEST(Filter, DivisorAndOffsetAreAppliedAndClamped) {
  const int32_t identity[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  const int32_t doubled[1] = {2};
  const CxImage src = MakePlasma(6, 5, 1);
  const struct {
    const char* name;
    const int32_t* kernel;
    int32_t size, divisor, offset;
    // Plain function pointers are enough because the lambdas below capture nothing. They give the
    // expected value: for "halved plus 10" an input of 101 gives 50 + 10 = 60, so the division
    // comes before the offset.
    int (*expect)(int v);
  } cases[] = {
      {"divisor 0 is 1", identity, 3, 0, 0, [](int v) { return v; }},
      {"offset up", identity, 3, 1, 300, [](int) { return 255; }},
      {"offset down", identity, 3, 1, -300, [](int) { return 0; }},
      {"halved plus 10", identity, 3, 2, 10, [](int v) { return v / 2 + 10; }},
      {"doubled, 1 x 1", doubled, 1, 1, 0, [](int v) { return std::min(255, 2 * v); }},
      {"negated", identity, 3, -1, 255, [](int v) { return 255 - v; }},
  };
  for (const auto& c : cases) {
    CxImage img(src);
    ASSERT_TRUE(img.Filter(c.kernel, c.size, c.divisor, c.offset)) << c.name;
    for (uint32_t y = 0; y < 5; ++y)
      for (uint32_t x = 0; x < 6; ++x)
        ASSERT_EQ(img.GetPixelColor(x, y).rgbRed, c.expect(src.GetPixelColor(x, y).rgbRed))
            << c.name;
  }
}

TEST(Filter, PaletteImagesAreFilteredAs24BitAndKeepTheirAlpha) {
  CxImage img = MakePaletteImage(12, 9, 4, 6, 9);
  img.AlphaCreate();
  img.AlphaScanLine(3)[4] = 17;
  CxImage raised(img);
  // Raising the depth first and filtering then gives the reference; filtering the palette image
  // directly must produce the same pixels.
  ASSERT_TRUE(raised.IncreaseBpp(24));
  ASSERT_TRUE(raised.Filter(kSharpen, 3, 7, 0));
  ASSERT_TRUE(img.Filter(kSharpen, 3, 7, 0));
  EXPECT_EQ(img.GetBpp(), 24u);
  ASSERT_TRUE(img.AlphaIsValid());
  EXPECT_EQ(img.AlphaScanLine(3)[4], 17);
  EXPECT_TRUE(SamePixels(img, raised));
}

TEST(Filter, RefusesBadArgumentsAndLeavesTheImageUnchanged) {
  const CxImage src = MakePaletteImage(5, 5, 8, 2, 12);
  // Holds the 256 weights a 16 x 16 kernel needs, so the case is about the size itself and not
  // about a short array.
  const int32_t big[16 * 16] = {};
  const struct {
    const char* name;
    const int32_t* kernel;
    int32_t size;
  } cases[] = {{"no kernel", nullptr, 3},
               {"size 0", kSharpen, 0},
               {"size -3", kSharpen, -3},
               {"size 16", big, 16}};
  for (const auto& c : cases) {
    CxImage img(src);
    EXPECT_FALSE(img.Filter(c.kernel, c.size, 1, 0)) << c.name;
    // Still 8 bits: a refused call must not leave the image converted to 24 bits.
    EXPECT_EQ(img.GetBpp(), 8u) << c.name;
    EXPECT_TRUE(SamePixels(img, src)) << c.name;
  }
  // Times a sample of only 2 this weight gives 4000000000, beyond the int32_t maximum of
  // 2147483647.
  const int32_t huge[1] = {2000000000};
  CxImage img(src);
  EXPECT_FALSE(img.Filter(huge, 1, 1, 0));
  EXPECT_EQ(img.GetBpp(), 8u);
  CxImage empty;
  EXPECT_FALSE(empty.Filter(kSharpen, 3, 7, 0));
}
