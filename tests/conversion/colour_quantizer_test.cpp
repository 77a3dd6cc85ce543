#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "colour_quantizer.h"
#include "image/cx_image.h"
#include "test_images.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// One row of 24-bit pixels, added to the tree from left to right.
CxImage RowOf(const std::vector<Rgb>& colours) {
  CxImage img;
  EXPECT_TRUE(img.Create(static_cast<uint32_t>(colours.size()), 1, 24));
  for (size_t x = 0; x < colours.size(); ++x)
    img.SetPixelColor(static_cast<uint32_t>(x), 0,
                      RgbQuad{colours[x].b, colours[x].g, colours[x].r, 0});
  return img;
}

std::vector<RgbQuad> Table(const CColourQuantizer& q) {
  std::array<RgbQuad, 256> palette{};
  const size_t n = q.SetColorTable(palette);
  return {palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(n)};
}

RgbQuad Quad(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0) { return RgbQuad{b, g, r, a}; }

// The eight colours whose bit `bit` of red, green and blue spell child index
// 0..7, on top of a base colour.
std::vector<Rgb> EightChildren(Rgb base, int bit) {
  std::vector<Rgb> out;
  for (int k = 0; k < 8; ++k) {
    const auto step = static_cast<uint8_t>(1u << bit);
    out.push_back({static_cast<uint8_t>(base.r + ((k >> 2) & 1) * step),
                   static_cast<uint8_t>(base.g + ((k >> 1) & 1) * step),
                   static_cast<uint8_t>(base.b + (k & 1) * step)});
  }
  return out;
}

std::vector<RgbQuad> AsQuads(const std::vector<Rgb>& colours) {
  std::vector<RgbQuad> out;
  for (const Rgb& c : colours) out.push_back(Quad(c.r, c.g, c.b));
  return out;
}

TEST(ColourQuantizer, FoldsTheNewestNodeOfTheDeepestLevelFirst) {
  // Two bits: level-1 nodes by bit 7, leaves by bit 6. Sixteen leaves fill the
  // working limit; a seventeenth in a new level-1 node makes two folds: the
  // new node (one child, no gain), then the one created before it.
  std::vector<Rgb> pixels = EightChildren({0, 0, 0}, 6);
  const std::vector<Rgb> high = EightChildren({0x80, 0x80, 0x80}, 6);
  pixels.insert(pixels.end(), high.begin(), high.end());
  pixels.push_back({0xC0, 0xC0, 0xC0});  // a second pixel in the last leaf
  pixels.push_back({0x00, 0x00, 0x80});
  const CxImage img = RowOf(pixels);

  CColourQuantizer q(16, 2);
  ASSERT_TRUE(q.ProcessImage(img.GetDIB(), img.GetDIBSize()));
  EXPECT_EQ(q.GetLeafCount(), 10u);

  std::vector<RgbQuad> expected = AsQuads(EightChildren({0, 0, 0}, 6));
  expected.push_back(Quad(0x00, 0x00, 0x80));
  // Nine pixels: (9 * 128 + 5 * 64) / 9 = 163.6, truncated.
  expected.push_back(Quad(163, 163, 163));
  EXPECT_EQ(Table(q), expected);
}

TEST(ColourQuantizer, PrefersTheDeepestReducibleLevel) {
  // Three bits: two level-2 nodes P and Q under one level-1 node, eight leaves
  // each; the seventeenth colour opens a new level-1 and level-2 node. Level
  // 2 is folded (the new node, then Q), never level 1.
  std::vector<Rgb> pixels = EightChildren({0, 0, 0}, 5);
  const std::vector<Rgb> q2 = EightChildren({0, 0, 0x40}, 5);
  pixels.insert(pixels.end(), q2.begin(), q2.end());
  pixels.push_back({0x80, 0, 0});
  const CxImage img = RowOf(pixels);

  CColourQuantizer q(16, 3);
  ASSERT_TRUE(q.ProcessImage(img.GetDIB(), img.GetDIBSize()));
  EXPECT_EQ(q.GetLeafCount(), 10u);

  std::vector<RgbQuad> expected = AsQuads(EightChildren({0, 0, 0}, 5));
  expected.push_back(Quad(16, 16, 0x40 + 16));
  expected.push_back(Quad(0x80, 0, 0));
  EXPECT_EQ(Table(q), expected);
}

TEST(ColourQuantizer, PhotoStaysWithin256Leaves) {
  const CxImage img = MakePlasma(320, 240, 7);
  CColourQuantizer q(256, 6);
  ASSERT_TRUE(q.ProcessImage(img.GetDIB(), img.GetDIBSize()));
  EXPECT_LE(q.GetLeafCount(), 256u);
  EXPECT_GT(q.GetLeafCount(), 128u);  // a photo uses most of the table
  std::array<RgbQuad, 256> palette{};
  EXPECT_EQ(q.SetColorTable(palette), q.GetLeafCount());
}

TEST(ColourQuantizer, SmallWorkingLimitIsRaisedTo16) {
  std::vector<Rgb> pixels = EightChildren({0, 0, 0}, 6);
  const std::vector<Rgb> high = EightChildren({0x80, 0x80, 0x80}, 6);
  pixels.insert(pixels.end(), high.begin(), high.end());
  const CxImage img = RowOf(pixels);
  CColourQuantizer q(4, 2);
  ASSERT_TRUE(q.ProcessImage(img.GetDIB(), img.GetDIBSize()));
  EXPECT_EQ(q.GetLeafCount(), 16u);
}

TEST(ColourQuantizer, TwoColourImageGivesExactlyItsColours) {
  const CxImage img = MakePaletteImage(13, 5, 1, 3);
  CColourQuantizer q(256, 6);
  ASSERT_TRUE(q.ProcessImage(img.GetDIB(), img.GetDIBSize()));
  std::vector<RgbQuad> table = Table(q);
  std::vector<RgbQuad> expected = {img.GetPaletteColor(0), img.GetPaletteColor(1)};
  auto key = [](const RgbQuad& c) { return c.rgbRed << 16 | c.rgbGreen << 8 | c.rgbBlue; };
  auto byKey = [&](const RgbQuad& a, const RgbQuad& b) { return key(a) < key(b); };
  std::sort(table.begin(), table.end(), byKey);
  std::sort(expected.begin(), expected.end(), byKey);
  EXPECT_EQ(table, expected);
}

// One pixel of a palette image: the index must be read from the most
// significant bits of its byte, and the palette's reserved byte is the alpha.
struct OnePixelCase {
  uint32_t bpp;
  uint8_t index;
  friend void PrintTo(const OnePixelCase& c, std::ostream* os) {
    *os << c.bpp << " bits, index " << int{c.index};
  }
};

class OnePalettePixel : public ::testing::TestWithParam<OnePixelCase> {};

TEST_P(OnePalettePixel, AddsTheColourOfItsIndex) {
  CxImage img;
  ASSERT_TRUE(img.Create(1, 1, GetParam().bpp));
  std::vector<RgbQuad> pal(1u << GetParam().bpp);
  for (size_t i = 0; i < pal.size(); ++i)
    pal[i] = Quad(static_cast<uint8_t>(i * 9), 200, static_cast<uint8_t>(255 - i), 77);
  img.SetPalette(pal.data(), static_cast<uint32_t>(pal.size()));
  img.SetPixelIndex(0, 0, GetParam().index);

  CColourQuantizer q(256, 8);
  ASSERT_TRUE(q.ProcessImage(img.GetDIB(), img.GetDIBSize()));
  EXPECT_EQ(Table(q), std::vector<RgbQuad>{pal[GetParam().index]});
}

INSTANTIATE_TEST_SUITE_P(Depths, OnePalettePixel,
                         ::testing::Values(OnePixelCase{1, 1}, OnePixelCase{4, 5},
                                           OnePixelCase{4, 12}, OnePixelCase{8, 201}));

TEST(ColourQuantizer, ColourBitsAreCappedAt8) {
  const CxImage img = RowOf({{0, 0, 0}, {1, 0, 0}});
  struct Case {
    uint32_t bits;
    uint32_t leaves;
  };
  for (const Case c : {Case{6, 1}, Case{8, 2}, Case{12, 2}}) {
    CColourQuantizer q(256, c.bits);
    ASSERT_TRUE(q.ProcessImage(img.GetDIB(), img.GetDIBSize()));
    EXPECT_EQ(q.GetLeafCount(), c.leaves) << c.bits << " bits";
  }
}

TEST(ColourQuantizer, RefusesOtherDepthsAndShortBlocks) {
  BitmapInfoHeader head;
  head.biWidth = 2;
  head.biHeight = 2;
  head.biBitCount = 32;
  std::vector<uint8_t> dib(sizeof head + 16, 0x55);
  std::memcpy(dib.data(), &head, sizeof head);
  CColourQuantizer q(256, 6);
  EXPECT_FALSE(q.ProcessImage(dib.data(), dib.size()));
  EXPECT_EQ(q.GetLeafCount(), 0u);
  std::array<RgbQuad, 256> palette{};
  EXPECT_EQ(q.SetColorTable(palette), 0u);

  const CxImage img = MakePlasma(16, 16);
  EXPECT_FALSE(q.ProcessImage(img.GetDIB(), img.GetDIBSize() - 1));
  EXPECT_FALSE(q.ProcessImage(img.GetDIB(), 20));
  EXPECT_FALSE(q.ProcessImage(nullptr, 0));
  EXPECT_EQ(q.GetLeafCount(), 0u);
}

}  // namespace
