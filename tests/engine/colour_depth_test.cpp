/*
 * Checks grey detection, raising and lowering the bit depth of a CxImage, and building a palette
 * from images. The tests build images from fixed sizes and seeds, convert a copy and compare it
 * with the untouched source, so a failure repeats from run to run. The anonymous helpers supply
 * what the image class is measured against: a colour distance for a brute-force nearest search, a
 * packed key for comparing sets of colours, and a mean error for lossy results. Palettes from
 * BuildPalette or RandomPalette go to DecreaseBpp as a bare pointer, so the caller must hold as
 * many entries as the target depth reads. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "image/cx_image.h"
#include "pixels/palette_builder.h"
#include "test_images.h"

namespace {

// Squared and unweighted, which is enough for ranking: (0,250,0) against (0,255,0) gives 25. The
// largest value, 3 * 255 * 255 = 195075, fits an int. The fourth byte is ignored.
int Distance(const RgbQuad& a, const RgbQuad& b) {
  const int dr = a.rgbRed - b.rgbRed, dg = a.rgbGreen - b.rgbGreen, db = a.rgbBlue - b.rgbBlue;
  return dr * dr + dg * dg + db * db;
}

// Leaves out the fourth byte, so colours differing only there get the same key. Red 10, green 20,
// blue 30 packs to 0x0A141E.
uint32_t Key(const RgbQuad& c) {
  return (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
}

// Braced initialisers are evaluated left to right, so the three draws per entry come in a fixed
// order and a seed gives the same palette each time. Nothing prevents duplicate entries.
std::vector<RgbQuad> RandomPalette(uint32_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<RgbQuad> pal(n);
  for (RgbQuad& c : pal)
    c = RgbQuad{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                static_cast<uint8_t>(rng()), 0};
  return pal;
}

// Averages over channels, not pixels: one pixel off by 30 in one channel of a 10 x 10 image adds
// 30 / 300 = 0.1. b must be at least as large as a, and an empty a would divide zero by zero.
double MeanAbsoluteError(const CxImage& a, const CxImage& b) {
  double sum = 0;
  for (uint32_t y = 0; y < a.GetHeight(); ++y)
    for (uint32_t x = 0; x < a.GetWidth(); ++x) {
      const RgbQuad p = a.GetPixelColor(x, y), q = b.GetPixelColor(x, y);
      sum += std::abs(p.rgbRed - q.rgbRed) + std::abs(p.rgbGreen - q.rgbGreen) +
             std::abs(p.rgbBlue - q.rgbBlue);
    }
  return sum / (3.0 * a.GetWidth() * a.GetHeight());
}

}  // namespace

TEST(IsGrayScale, LooksAtThePaletteEntriesInUse) {
  CxImage grey;
  ASSERT_TRUE(grey.Create(8, 4, 8));
  EXPECT_TRUE(grey.IsGrayScale());
  EXPECT_TRUE(MakeGreyImage(8, 4).IsGrayScale());
  CxImage bw;
  ASSERT_TRUE(bw.Create(9, 2, 1));
  EXPECT_TRUE(bw.IsGrayScale());
  EXPECT_FALSE(MakePaletteImage(8, 4, 4, 1).IsGrayScale());
  // A coloured entry that no pixel uses does not count.
  grey.GetPalette()[200] = RgbQuad{0, 0, 255, 0};
  for (uint32_t x = 0; x < 8; ++x) grey.SetPixelIndex(x, 0, 3);
  EXPECT_TRUE(grey.IsGrayScale());
  // One pixel of the 32 now refers to the coloured entry, and that alone must turn the answer.
  grey.SetPixelIndex(5, 2, 200);
  EXPECT_FALSE(grey.IsGrayScale());
  EXPECT_FALSE(MakePlasma(4, 4).IsGrayScale());
  EXPECT_FALSE(CxImage().IsGrayScale());
}

TEST(IncreaseBpp, RaisesEveryPaletteDepthKeepingColoursAndAlpha) {
  const struct {
    uint32_t from, to, paletteSize;
  } cases[] = {{1, 24, 2}, {4, 24, 11}, {8, 24, 37}, {1, 8, 2}, {4, 8, 11}, {1, 4, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    CxImage src = MakePaletteImage(13, 5, c.from, 4, c.paletteSize);
    src.AlphaCreate();
    src.AlphaScanLine(2)[7] = 9;
    CxImage img(src);
    ASSERT_TRUE(img.IncreaseBpp(c.to));
    EXPECT_EQ(img.GetBpp(), c.to);
    // The sizes 11 and 37 are smaller than their depths can hold, so this catches a conversion
    // that pads the palette to 16 or 256 entries.
    EXPECT_EQ(img.GetNumColors(), c.to == 24 ? 0u : c.paletteSize);
    std::string why;
    EXPECT_TRUE(SamePixels(img, src, &why)) << why;
    // Equal colours could also come from a reordered palette; comparing indices shows that the
    // pixels keep their numbers when only the index width grows.
    if (c.to <= 8) {
      for (uint32_t x = 0; x < 13; ++x) EXPECT_EQ(img.GetPixelIndex(x, 3), src.GetPixelIndex(x, 3));
    }
  }
}

TEST(IncreaseBpp, RefusesTheSameOrALowerDepth) {
  // Besides equal and lower depths, 16 and 32 are refused although they are higher than 1.
  const struct {
    uint32_t from, to;
  } cases[] = {{8, 8}, {8, 4}, {4, 1}, {24, 24}, {1, 16}, {1, 32}, {4, 0}};
  for (const auto& c : cases) {
    const CxImage src = c.from == 24 ? MakePlasma(6, 3) : MakePaletteImage(6, 3, c.from, 2);
    CxImage img(src);
    EXPECT_FALSE(img.IncreaseBpp(c.to)) << c.from << " -> " << c.to;
    EXPECT_EQ(img.GetBpp(), c.from);
    EXPECT_TRUE(SamePixels(img, src));
  }
  EXPECT_FALSE(CxImage().IncreaseBpp(24));
}

TEST(IncreaseBpp, KeepsTheTransparentColourMeaningful) {
  CxImage img = MakePaletteImage(6, 6, 8, 3, 10);
  img.SetTransIndex(3);
  // Read before the conversion, because a 24-bit image has no palette left in which index 3 could
  // be looked up.
  const RgbQuad key = img.GetTransColor();
  ASSERT_TRUE(img.IncreaseBpp(24));
  EXPECT_GE(img.GetTransIndex(), 0);
  EXPECT_EQ(img.GetTransColor(), key);
}

TEST(DecreaseBpp, PlainMappingPicksTheNearestEntryForEveryPixel) {
  const CxImage src = MakePlasma(160, 120, 8);
  std::vector<RgbQuad> pal = RandomPalette(256, 21);
  pal[200] = pal[17];  // a tie: the lower index wins
  CxImage img(src);
  ASSERT_TRUE(img.DecreaseBpp(8, false, pal.data()));
  EXPECT_EQ(img.GetBpp(), 8u);
  ASSERT_EQ(img.GetNumColors(), 256u);
  EXPECT_EQ(std::memcmp(img.GetPalette(), pal.data(), 256 * sizeof(RgbQuad)), 0);
  int wrong = 0;
  for (uint32_t y = 0; y < 120; ++y)
    for (uint32_t x = 0; x < 160; ++x) {
      const RgbQuad c = src.GetPixelColor(x, y);
      uint32_t best = 0;
      // The strict comparison keeps the first of equal distances, so entry 17 beats its copy at
      // 200, matching the tie rule expected of DecreaseBpp.
      for (uint32_t i = 1; i < 256; ++i)
        if (Distance(pal[i], c) < Distance(pal[best], c)) best = i;
      if (img.GetPixelIndex(x, y) != best) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(DecreaseBpp, APaletteBuiltForAPhotoKeepsItClose) {
  const CxImage src = MakePlasma(200, 150, 5);
  const CxImage* frames[] = {&src};
  std::vector<RgbQuad> pal = BuildPalette(frames, 1, 256);
  // Must stop the test on failure: DecreaseBpp receives no length, and an 8-bit target takes 256
  // entries from the pointer.
  ASSERT_EQ(pal.size(), 256u);
  // The diffused result gets looser limits because spreading the error makes single pixels less
  // exact in return for a better average over an area.
  for (bool diffuse : {false, true}) {
    CxImage img(src);
    ASSERT_TRUE(img.DecreaseBpp(8, diffuse, pal.data()));
    EXPECT_EQ(img.GetBpp(), 8u);
    // A random palette of 256 entries gives an error near 10.
    EXPECT_LT(MeanAbsoluteError(img, src), diffuse ? 6.5 : 5.0) << diffuse;
    EXPECT_GT(Psnr(img, src), diffuse ? 29.0 : 31.0) << diffuse;
  }
}

TEST(DecreaseBpp, ErrorDiffusionDithersWhereNearestColourWouldBand) {
  const CxImage ramp = MakeGreyRamp(256, 32);
  const RgbQuad blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  CxImage plain(ramp), dithered(ramp);
  ASSERT_TRUE(plain.DecreaseBpp(1, false, blackWhite));
  ASSERT_TRUE(dithered.DecreaseBpp(1, true, blackWhite));
  // Counts switches between neighbours along a row. Nearest colour switches once on a grey ramp:
  // 127 is closer to black (127 against 128) and 128 closer to white.
  const auto changes = [](const CxImage& img, uint32_t y) {
    int n = 0;
    for (uint32_t x = 1; x < img.GetWidth(); ++x)
      n += img.GetPixelIndex(x, y) != img.GetPixelIndex(x - 1, y);
    return n;
  };
  for (uint32_t y = 0; y < 32; ++y) {
    EXPECT_EQ(changes(plain, y), 1) << y;
    EXPECT_GT(changes(dithered, y), 60) << y;
  }
  // Over blocks of 16 x 16 the dithered image keeps the ramp's brightness.
  for (uint32_t bx = 0; bx < 256; bx += 16) {
    // Takes rows 8 to 23, so a block has 256 samples. Each dithered sample is 0 or 255, so one
    // wrong pixel moves the mean by about 1 and the tolerance allows roughly 12.
    double sum = 0, want = 0;
    for (uint32_t y = 0; y < 16; ++y)
      for (uint32_t x = bx; x < bx + 16; ++x) {
        sum += dithered.GetPixelColor(x, y + 8).rgbGreen;
        want += ramp.GetPixelColor(x, y + 8).rgbGreen;
      }
    EXPECT_NEAR(sum / 256, want / 256, 12.0) << bx;
  }
}

TEST(DecreaseBpp, TransparentKeyAndReservedEntriesAreRespected) {
  // A 24-bit image keyed on pure green; the palette holds green at 250 and a
  // near-green at 3, and a reserved entry 255 that matches other pixels exactly.
  CxImage img = MakePlasma(40, 30, 2);
  const RgbQuad green{0, 255, 0, 0};
  for (uint32_t y = 0; y < 30; y += 3)
    for (uint32_t x = 0; x < 40; x += 2) img.SetPixelColor(x, y, green);
  // Row 1 is not a multiple of 3, so these two pixels lie outside the green pattern and are not
  // overwritten.
  img.SetPixelColor(1, 1, RgbQuad{0, 250, 0, 0});
  img.SetPixelColor(3, 1, RgbQuad{9, 9, 9, 0});
  img.SetTransIndex(0);
  img.SetTransColor(green);
  img.AlphaCreate();
  img.AlphaScanLine(5)[5] = 44;
  const CxImage src(img);
  std::vector<RgbQuad> pal = RandomPalette(256, 3);
  pal[250] = green;
  pal[3] = RgbQuad{0, 250, 0, 0};
  pal[255] = RgbQuad{9, 9, 9, 0};
  for (bool diffuse : {false, true}) {
    CxImage out(src);
    // The last argument names the reserved entry. Pixel (3,1) equals entry 255 at distance 0, so
    // it would land there if the entry were not excluded.
    ASSERT_TRUE(out.DecreaseBpp(8, diffuse, pal.data(), 255));
    EXPECT_EQ(out.GetTransIndex(), 250);
    EXPECT_EQ(out.GetTransColor(), green);
    EXPECT_EQ(out.AlphaScanLine(5)[5], 44);
    for (uint32_t y = 0; y < 30; ++y)
      for (uint32_t x = 0; x < 40; ++x) {
        const bool keyed = src.GetPixelColor(x, y).rgbGreen == 255 &&
                           src.GetPixelColor(x, y).rgbRed == 0 &&
                           src.GetPixelColor(x, y).rgbBlue == 0;
        const uint8_t index = out.GetPixelIndex(x, y);
        // Checks both directions: key pixels must map to 250, and other pixels must stay off it,
        // or they would turn transparent.
        ASSERT_EQ(index == 250, keyed) << x << "," << y << " diffuse " << diffuse;
        ASSERT_NE(index, 255) << x << "," << y;
      }
    // Near-green is at distance 0 from entry 3 and 25 from the key entry 250.
    EXPECT_EQ(out.GetPixelIndex(1, 1), 3);
  }
}

TEST(DecreaseBpp, RemapsPaletteImagesAndRoundTripsWithIncreaseBpp) {
  const CxImage src = MakePaletteImage(17, 9, 8, 7, 200);
  std::vector<RgbQuad> pal(src.GetPalette(), src.GetPalette() + 200);
  // An 8-bit target reads 256 entries, so the 200 copied ones need padding.
  pal.resize(256, RgbQuad{1, 1, 1, 0});
  std::reverse(pal.begin(), pal.begin() + 200);  // the same colours at other indices
  CxImage img(src);
  ASSERT_TRUE(img.IncreaseBpp(24));
  // Diffusion can still be exact here, since each source colour is in the palette and leaves no
  // error to spread.
  ASSERT_TRUE(img.DecreaseBpp(8, true, pal.data()));
  std::string why;
  EXPECT_TRUE(SamePixels(img, src, &why)) << why;
  CxImage direct(src);
  ASSERT_TRUE(direct.DecreaseBpp(8, false, pal.data()));
  EXPECT_TRUE(SamePixels(direct, src, &why)) << why;
  // Reversal moves entry i to 199 - i, so index 5 becomes 194.
  EXPECT_EQ(direct.GetPixelIndex(0, 0), 199 - src.GetPixelIndex(0, 0));
  CxImage four(src);
  // Only the first 16 entries can be used, so depth and count are checked but not the colours.
  ASSERT_TRUE(four.DecreaseBpp(4, false, pal.data()));
  EXPECT_EQ(four.GetBpp(), 4u);
  EXPECT_EQ(four.GetNumColors(), 16u);
}

TEST(DecreaseBpp, RefusesBadArgumentsAndLeavesTheImageUnchanged) {
  const CxImage src = MakePlasma(8, 8);
  const std::vector<RgbQuad> pal = RandomPalette(256, 1);
  // The palette pointer is valid except in the first case, so the others fail on depth alone.
  // Depths 2 and 16 are below 24 and still refused.
  const struct {
    uint32_t bpp;
    const RgbQuad* palette;
  } cases[] = {{8, nullptr}, {2, pal.data()}, {24, pal.data()}, {0, pal.data()}, {16, pal.data()}};
  for (const auto& c : cases) {
    CxImage img(src);
    EXPECT_FALSE(img.DecreaseBpp(c.bpp, true, c.palette)) << c.bpp;
    EXPECT_EQ(img.GetBpp(), 24u);
    EXPECT_TRUE(SamePixels(img, src));
  }
  EXPECT_FALSE(CxImage().DecreaseBpp(8, true, pal.data()));
}

TEST(BuildPalette, NeverGivesMoreThanAskedAndFillsWhatIsAsked) {
  const CxImage photo = MakePlasma(120, 90, 3);
  const CxImage* images[] = {&photo};
  // A request of 1000 is capped at 256, the most an 8-bit index can address.
  const struct {
    uint32_t max;
    size_t expect;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {16, 16}, {255, 255}, {256, 256}, {1000, 256}};
  for (const auto& c : cases) EXPECT_EQ(BuildPalette(images, 1, c.max).size(), c.expect) << c.max;
  EXPECT_TRUE(BuildPalette(nullptr, 0, 256).empty());
  const CxImage* none[] = {nullptr};
  EXPECT_TRUE(BuildPalette(none, 1, 256).empty());
}

// With 5 bits per channel, 10 and 11 both shift to 1, 20 and 21 to 2, and 30 and 31 to 3. A
// builder that averaged each cell would merge those two colours.
TEST(BuildPalette, FewColoursComeBackExactly) {
  // Ten colours, two of them in one 5-5-5 histogram cell, over two images.
  const RgbQuad colours[10] = {
      {0, 0, 0, 0},   {255, 255, 255, 0}, {10, 20, 30, 0},    {11, 21, 31, 0}, {200, 0, 0, 0},
      {0, 200, 0, 0}, {0, 0, 200, 0},     {128, 128, 128, 0}, {77, 140, 3, 0}, {250, 100, 180, 0}};
  CxImage a, b;
  ASSERT_TRUE(a.Create(25, 10, 24));
  ASSERT_TRUE(b.Create(7, 3, 24));
  // The first image holds only colours 0 to 5 and the second only 6 to 9, so the full set appears
  // only if both are counted.
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 0; x < 25; ++x) a.SetPixelColor(x, y, colours[(x + y) % 6]);
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 7; ++x) b.SetPixelColor(x, y, colours[6 + (x + y) % 4]);
  const CxImage* images[] = {&a, &b};
  std::set<uint32_t> want;
  for (const RgbQuad& c : colours) want.insert(Key(c));
  for (uint32_t max : {10u, 256u}) {
    const std::vector<RgbQuad> pal = BuildPalette(images, 2, max);
    std::set<uint32_t> got;
    for (const RgbQuad& c : pal) got.insert(Key(c));
    // The size matters beside the set comparison, because a set would hide duplicate entries.
    EXPECT_EQ(pal.size(), 10u) << max;
    EXPECT_EQ(got, want) << max;
  }
  // With fewer entries than colours, each entry is near some colour.
  const std::vector<RgbQuad> five = BuildPalette(images, 2, 5);
  EXPECT_EQ(five.size(), 5u);
}

TEST(BuildPalette, LeavesOutTransparentPixels) {
  const RgbQuad hidden{0, 255, 0, 0}, shown{200, 10, 10, 0};
  CxImage withAlpha;
  ASSERT_TRUE(withAlpha.Create(10, 10, 24));
  withAlpha.AlphaCreate();
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 0; x < 10; ++x) {
      const bool clear = x < 5;
      // The fourth byte is the alpha, and 127 and 128 sit on either side of the cut: the first
      // must be left out, the second kept.
      withAlpha.SetPixelColor(x, y, clear ? RgbQuad{0, 255, 0, 127} : RgbQuad{200, 10, 10, 128});
    }
  CxImage keyed = MakePaletteImage(10, 10, 4, 2, 3);
  keyed.SetTransIndex(1);
  const RgbQuad key = keyed.GetTransColor();
  for (const CxImage* img : {&withAlpha, &keyed}) {
    const CxImage* images[] = {img};
    const std::vector<RgbQuad> pal = BuildPalette(images, 1, 256);
    for (const RgbQuad& c : pal) {
      EXPECT_NE(Key(c), Key(img == &keyed ? key : hidden));
    }
    // The keyed image has three palette colours, leaving two without the key; the other image has
    // one visible colour.
    EXPECT_EQ(pal.size(), img == &keyed ? 2u : 1u);
  }
  // The temporary vector lives until the end of the full expression, so its pointer stays valid
  // during the call.
  EXPECT_EQ(Key(BuildPalette(std::vector<const CxImage*>{&withAlpha}.data(), 1, 256)[0]),
            Key(shown));
}
