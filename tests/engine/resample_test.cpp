/*
 * Checks CxImage::Resample by properties its results must have, such as an unchanged mean colour,
 * ramps without reversals, exact flat areas and clean alpha edges, so no reference pictures are
 * needed. ColourStats and MakeGrid serve the tests on averages and fine patterns. The last two
 * tests go one level down: they check the weights from ComputeTaps, and then that the fast
 * blending kernels return the same bytes as the portable ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "image/cx_image.h"
#include "pixel_limit_guard.h"
#include "pixels/resample_kernels.h"
#include "test_images.h"

namespace {

struct Stats {
  double mean[3] = {};  // red, green, blue
  double variance[3] = {};
};

// Variance needs the finished mean, so the pixels are read twice: pass 0 sums the means, pass 1
// the squared distances from them. Dividing by n at each step makes the sums averages already.
// Half black and half white gives a mean of 127.5 and a variance of 127.5 squared, about 16256.
Stats ColourStats(const CxImage& img) {
  Stats s;
  const double n = static_cast<double>(img.GetWidth()) * img.GetHeight();
  for (int pass = 0; pass < 2; ++pass)
    for (uint32_t y = 0; y < img.GetHeight(); ++y)
      for (uint32_t x = 0; x < img.GetWidth(); ++x) {
        const RgbQuad c = img.GetPixelColor(x, y);
        const double v[3] = {double(c.rgbRed), double(c.rgbGreen), double(c.rgbBlue)};
        for (int k = 0; k < 3; ++k) {
          if (pass == 0)
            s.mean[k] += v[k] / n;
          else
            s.variance[k] += (v[k] - s.mean[k]) * (v[k] - s.mean[k]) / n;
        }
      }
  return s;
}

// The pattern is a plain function pointer, so a lambda passed here must not capture anything.
CxImage MakeGrid(uint32_t w, uint32_t h, bool (*white)(uint32_t x, uint32_t y)) {
  CxImage img;
  img.Create(w, h, 24);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t v = white(x, y) ? 255 : 0;
      img.SetPixelColor(x, y, RgbQuad{v, v, v, 0});
    }
  return img;
}

}  // namespace

TEST(Resample, KeepsTheMeanColourOfAPhoto) {
  const CxImage src = MakePlasma(640, 480, 7);
  const Stats before = ColourStats(src);
  // Covers an even shrink, uneven factors, a change of width alone (the source is 480 high) and an
  // enlargement.
  const struct { int32_t w, h; } sizes[] = {{160, 120}, {97, 61}, {233, 480}, {1000, 700}};
  for (const auto& size : sizes) {
    CxImage img(src);
    ASSERT_TRUE(img.Resample(size.w, size.h));
    const Stats after = ColourStats(img);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(after.mean[c], before.mean[c], 1.5)
          << size.w << "x" << size.h << " channel " << c;
  }
}

TEST(Resample, FinePatternsShrunkFarShowNoMoire) {
  struct Case {
    const char* name;
    bool (*white)(uint32_t, uint32_t);
    int32_t w, h;
  };
  // The patterns repeat every 2 or 4 source pixels, while one output pixel spans at least 600 / 50
  // = 12 of them along a patterned axis. Each output pixel therefore has to average several whole
  // periods.
  const Case cases[] = {
      {"checker", [](uint32_t x, uint32_t y) { return ((x + y) & 1) != 0; }, 37, 29},
      {"vertical stripes", [](uint32_t x, uint32_t) { return (x & 1) != 0; }, 45, 60},
      {"two-pixel stripes", [](uint32_t, uint32_t y) { return (y & 2) != 0; }, 50, 23},
  };
  for (const Case& c : cases) {
    CxImage img = MakeGrid(600, 450, c.white);
    ASSERT_TRUE(img.Resample(c.w, c.h)) << c.name;
    const Stats s = ColourStats(img);
    // Equal shares of black and white average 127.5. The two-pixel stripes come out slightly
    // darker, as 450 rows hold 224 white ones: 224 * 255 / 450 is about 126.9, well within the
    // tolerance.
    EXPECT_NEAR(s.mean[1], 127.5, 3.0) << c.name;
    EXPECT_LT(s.variance[1], 4.0) << c.name;  // point sampling would give ~16000
  }
}

TEST(Resample, UpscalingTwoByTwoGivesSmoothRampsWithoutRinging) {
  CxImage img;
  ASSERT_TRUE(img.Create(2, 2, 24));
  const RgbQuad corners[4] = {
      {0, 40, 200, 0}, {255, 90, 10, 0}, {30, 250, 100, 0}, {200, 0, 60, 0}};
  // The colours are laid out row by row: entries 0 and 1 form the top row, 2 and 3 the bottom one.
  for (uint32_t i = 0; i < 4; ++i) img.SetPixelColor(i % 2, i / 2, corners[i]);
  ASSERT_TRUE(img.Resample(50, 40));
  const auto channel = [&](uint32_t x, uint32_t y, int c) {
    const RgbQuad p = img.GetPixelColor(x, y);
    return c == 0 ? p.rgbBlue : c == 1 ? p.rgbGreen : p.rgbRed;
  };
  for (int c = 0; c < 3; ++c) {
    int lo = 255, hi = 0;
    for (const RgbQuad& q : corners) {
      const int v = c == 0 ? q.rgbBlue : c == 1 ? q.rgbGreen : q.rgbRed;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    for (uint32_t y = 0; y < 40; ++y)
      for (uint32_t x = 0; x < 50; ++x) {
        const int v = channel(x, y, c);
        // A filter that overshoots at edges would leave the range of the four corners; one level
        // is allowed for rounding.
        EXPECT_GE(v, lo - 1);
        EXPECT_LE(v, hi + 1);
        // Along each row and column the values only rise or only fall.
        if (x >= 2) {
          const int a = channel(x - 2, y, c), b = channel(x - 1, y, c);
          // The product of two neighbouring steps is negative when the direction reverses. A limit
          // of -2 accepts rounding wobble, such as a step of +2 followed by -1, but not +3
          // followed by -1.
          EXPECT_GE((b - a) * (v - b), -2) << "row " << y << " at " << x;
        }
        if (y >= 2) {
          const int a = channel(x, y - 2, c), b = channel(x, y - 1, c);
          EXPECT_GE((b - a) * (v - b), -2) << "column " << x << " at " << y;
        }
      }
  }
}

TEST(Resample, GivesExactlyTheAskedSize) {
  const struct {
    uint32_t sw, sh;
    int32_t w, h;
  } cases[] = {
      {300, 200, 1, 1}, {300, 200, 1000, 1}, {300, 200, 1, 700}, {300, 200, 3, 2000},
      {1, 1, 5, 5},     {1, 1, 1, 1},        {7, 3, 7, 3},       {2000, 3, 17, 40},
  };
  for (const auto& c : cases) {
    CxImage img = MakePlasma(c.sw, c.sh, 2);
    ASSERT_TRUE(img.Resample(c.w, c.h)) << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h;
    EXPECT_EQ(img.GetWidth(), static_cast<uint32_t>(c.w));
    EXPECT_EQ(img.GetHeight(), static_cast<uint32_t>(c.h));
    EXPECT_EQ(img.GetBpp(), 24u);
  }
  // The same size gives the same pixels, and a single pixel spreads flat.
  const CxImage src = MakePlasma(31, 17, 4);
  CxImage same(src);
  ASSERT_TRUE(same.Resample(31, 17));
  EXPECT_TRUE(SamePixels(same, src));
  CxImage dot;
  ASSERT_TRUE(dot.Create(1, 1, 24));
  dot.SetPixelColor(0, 0, RgbQuad{10, 20, 30, 0});
  ASSERT_TRUE(dot.Resample(4, 3));
  // The image has no alpha plane, and GetPixelColor then reports 255 in the reserved byte although
  // 0 was stored.
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(dot.GetPixelColor(x, y), (RgbQuad{10, 20, 30, 255}));
}

TEST(Resample, VeryWideAndTallOutputsStayContinuous) {
  // A ramp along one axis, flat along the other: every output pixel must hold
  // the ramp's value at its centre, also where the work is split into stretches.
  CxImage across;
  ASSERT_TRUE(across.Create(6000, 3, 24));
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 6000; ++x) {
      // Red rises while blue falls and green stays at 100, so swapped channels show up as well as
      // misplaced pixels. One level lasts about 23.5 source pixels.
      const auto v = static_cast<uint8_t>(std::lround(x * 255.0 / 5999));
      across.SetPixelColor(x, y, RgbQuad{static_cast<uint8_t>(255 - v), 100, v, 0});
    }
  CxImage down(across);
  ASSERT_TRUE(down.RotateRight());  // the ramp now rises from top to bottom
  const struct {
    const CxImage* src;
    bool vertical;
    int32_t w, h;
  } cases[] = {{&across, false, 4500, 3}, {&across, false, 4200, 2100}, {&across, false, 300, 5000},
               {&down, true, 3, 4500},    {&down, true, 2100, 4200},    {&down, true, 5000, 300}};
  for (const auto& c : cases) {
    CxImage img(*c.src);
    ASSERT_TRUE(img.Resample(c.w, c.h));
    const uint32_t along = c.vertical ? img.GetHeight() : img.GetWidth();
    const uint32_t other = c.vertical ? img.GetWidth() : img.GetHeight();
    int worst = 0;
    // Every seventh line is enough, as the lines across the ramp are alike.
    for (uint32_t j = 0; j < other; j += 7)
      for (uint32_t i = 3; i + 3 < along; ++i) {
        // Maps the centre of output pixel i back to a source position. With 300 output pixels the
        // factor is 20, so i = 3 gives 3.5 * 20 - 0.5 = 69.5, and the ramp there is 69.5 * 255 /
        // 5999, rounded to 3.
        const double centre = (i + 0.5) * 6000.0 / along - 0.5;
        const int want = static_cast<int>(std::lround(centre * 255 / 5999));
        const RgbQuad p = c.vertical ? img.GetPixelColor(j, i) : img.GetPixelColor(i, j);
        worst = std::max({worst, std::abs(p.rgbRed - want), std::abs(p.rgbBlue - (255 - want)),
                          std::abs(p.rgbGreen - 100)});
      }
    EXPECT_LE(worst, 1) << c.w << "x" << c.h << (c.vertical ? " vertical" : " horizontal");
  }
}

TEST(Resample, RefusedSizesFailAndLeaveTheImageUnchanged) {
  const CxImage src = MakePaletteImage(20, 10, 8, 3, 30);
  const struct { int32_t w, h; } sizes[] = {{0, 10}, {10, 0}, {-5, 10}, {10, -1}, {0, 0}};
  for (const auto& s : sizes) {
    CxImage img(src);
    EXPECT_FALSE(img.Resample(s.w, s.h)) << s.w << "x" << s.h;
    // The depth shows that a refused call does not leave the image already converted to 24 bits.
    EXPECT_EQ(img.GetBpp(), 8u);
    EXPECT_TRUE(SamePixels(img, src));
  }
  {
    // The limit counts pixels and is inclusive: 101 x 100 makes 10100 and is refused, while 100 x
    // 100 is exactly 10000 and passes.
    const PixelLimitGuard limit(10000);
    CxImage img(src);
    EXPECT_FALSE(img.Resample(101, 100));
    EXPECT_TRUE(img.Resample(100, 100));
  }
  EXPECT_TRUE(SamePixels(CxImage(src), src));
  CxImage empty;
  EXPECT_FALSE(empty.Resample(10, 10));
}

TEST(Resample, PaletteImagesComeBackAs24BitWithFlatAreasKept) {
  // Blocks of 10 x 10 pixels, each one palette colour.
  CxImage img;
  ASSERT_TRUE(img.Create(40, 30, 4));
  // Neighbouring blocks use consecutive entries modulo 5, so they always differ in colour.
  const RgbQuad pal[5] = {
      {10, 200, 30, 0}, {250, 0, 0, 0}, {0, 0, 255, 0}, {90, 90, 90, 0}, {1, 2, 3, 0}};
  img.SetPalette(pal, 5);
  for (uint32_t y = 0; y < 30; ++y)
    for (uint32_t x = 0; x < 40; ++x)
      img.SetPixelIndex(x, y, static_cast<uint8_t>((x / 10 + y / 10) % 5));
  img.SetFrameDelay(7);
  img.SetOffset(2, 3);
  ASSERT_TRUE(img.Resample(80, 60));
  EXPECT_EQ(img.GetBpp(), 24u);
  EXPECT_EQ(img.GetNumColors(), 0u);
  // The source has no transparency, so the result must not gain an alpha plane.
  EXPECT_FALSE(img.AlphaIsValid());
  EXPECT_EQ(img.GetFrameDelay(), 7u);
  EXPECT_EQ(img.GetXOffset(), 2);
  // Away from the block edges (farther than the filter reaches) colours are exact.
  for (uint32_t y = 0; y < 60; ++y)
    for (uint32_t x = 0; x < 80; ++x) {
      // Each block is 20 output pixels wide and high. Keeping positions 6 to 13 leaves out six
      // output pixels, or three source pixels, at each side.
      if (x % 20 < 6 || x % 20 > 13 || y % 20 < 6 || y % 20 > 13) continue;
      RgbQuad want = pal[(x / 20 + y / 20) % 5];
      // The palette entries carry 0 in the reserved byte, but an opaque pixel is read back with
      // 255.
      want.rgbReserved = 255;
      ASSERT_EQ(img.GetPixelColor(x, y), want) << x << "," << y;
    }
}

TEST(Resample, TransparencyBecomesAlphaWithoutFringes) {
  // A red disc on a transparent field whose hidden colour is black or blue.
  const auto inDisc = [](uint32_t x, uint32_t y) {
    const double dx = x - 19.5, dy = y - 19.5;
    return dx * dx + dy * dy < 12.0 * 12.0;
  };
  CxImage keyed;
  ASSERT_TRUE(keyed.Create(40, 40, 8));
  const RgbQuad pal[2] = {{0, 0, 0, 0}, {0, 0, 255, 0}};
  keyed.SetPalette(pal, 2);
  keyed.SetTransIndex(0);
  CxImage withAlpha;
  ASSERT_TRUE(withAlpha.Create(40, 40, 24));
  withAlpha.AlphaCreate();
  for (uint32_t y = 0; y < 40; ++y)
    for (uint32_t x = 0; x < 40; ++x) {
      keyed.SetPixelIndex(x, y, inDisc(x, y) ? 1 : 0);
      withAlpha.SetPixelColor(x, y, inDisc(x, y) ? RgbQuad{0, 0, 255, 255} : RgbQuad{255, 0, 0, 0});
    }
  const struct {
    const char* name;
    const CxImage* src;
    int32_t size;
  } cases[] = {{"index, down", &keyed, 17},
               {"index, up", &keyed, 93},
               {"alpha, down", &withAlpha, 17},
               {"alpha, up", &withAlpha, 93}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CxImage img(*c.src);
    ASSERT_TRUE(img.Resample(c.size, c.size));
    ASSERT_TRUE(img.AlphaIsValid());
    // The transparency must have moved into the alpha plane; an index would mean nothing in a
    // 24-bit image.
    EXPECT_EQ(img.GetTransIndex(), -1);
    EXPECT_EQ(img.GetBpp(), 24u);
    int opaque = 0, clear = 0, fringe = 0;
    for (uint32_t y = 0; y < img.GetHeight(); ++y)
      for (uint32_t x = 0; x < img.GetWidth(); ++x) {
        const RgbQuad p = img.GetPixelColor(x, y);
        if (p.rgbReserved == 255) ++opaque;
        if (p.rgbReserved == 0) ++clear;
        // A visible pixel must be practically pure red, however faint it is. Blending without
        // regard to alpha would let the hidden colour in: an even mix with blue gives about 128 in
        // both red and blue and is counted here.
        if (p.rgbReserved > 0 && (p.rgbRed < 250 || p.rgbGreen > 5 || p.rgbBlue > 5)) ++fringe;
      }
    EXPECT_EQ(fringe, 0);
    // The disc covers pi * 144, about 452 of 1600 pixels or 28 percent. An eighth for opaque and a
    // quarter for clear leave room for the soft edge, even at size 17, where the limits are 36 and
    // 72 pixels.
    EXPECT_GT(opaque, c.size * c.size / 8);
    EXPECT_GT(clear, c.size * c.size / 4);
    EXPECT_EQ(img.GetPixelColor(0, 0).rgbReserved, 0);  // the corners stay transparent
    EXPECT_EQ(img.GetPixelColor(c.size / 2, c.size / 2).rgbReserved, 255);
  }
}

TEST(ResampleKernels, TapsCoverTheSourceAndSumToOne) {
  const struct {
    uint32_t src, dst;
  } cases[] = {{1, 1}, {1, 1000}, {1000, 1}, {7, 3}, {3, 7}, {4000, 1600}, {1600, 4000}, {5, 5}};
  for (const auto& c : cases) {
    // Asks for the whole output range, so entry i of the result belongs to output pixel i.
    const FilterTaps taps = ComputeTaps(c.src, c.dst, 0, c.dst);
    ASSERT_EQ(taps.first.size(), c.dst);
    EXPECT_EQ(taps.stride % 2, 0u);
    for (uint32_t i = 0; i < c.dst; ++i) {
      ASSERT_GE(taps.count[i], 1u);
      // Every output pixel has at least one unused slot after its weights, and the loop below
      // requires such slots to be 0.
      ASSERT_LT(taps.count[i], taps.stride);
      // The weights must stay within the source row. For a source of one pixel, this and the check
      // for at least one weight leave only first 0 and count 1.
      ASSERT_LE(taps.first[i] + taps.count[i], c.src);
      int32_t sum = 0;
      for (uint32_t k = 0; k < taps.stride; ++k) {
        if (k >= taps.count[i]) {
          ASSERT_EQ(taps.WeightsOf(i)[k], 0);
        }
        sum += taps.WeightsOf(i)[k];
      }
      // The sum must be exact despite the rounding of the single weights, otherwise a flat area
      // would change its colour.
      EXPECT_EQ(sum, kWeightOne) << c.src << " -> " << c.dst << " at " << i;
    }
  }
}

TEST(ResampleKernels, FastAndPortableKernelsGiveTheSameBytes) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(11);
  for (uint32_t n = 1; n <= 9; ++n) {
    const size_t len = 16 * n + n;  // vector chunks plus a tail
    std::vector<std::vector<uint8_t>> data(n, std::vector<uint8_t>(len));
    std::vector<const uint8_t*> rows;
    std::vector<int16_t> weights(n);
    for (uint32_t k = 0; k < n; ++k) {
      for (uint8_t& b : data[k]) b = static_cast<uint8_t>(rng());
      rows.push_back(data[k].data());
      // The weights run from -6000 to 17999 and do not add up to kWeightOne, so results can fall
      // outside a byte, and both kernels must treat those alike. Nine rows reach at most 9 * 17999
      // * 255, about 41 million, which fits in 32 bits.
      weights[k] = static_cast<int16_t>(static_cast<int>(rng() % 24000) - 6000);
    }
    std::vector<uint8_t> fast(len), portable(len);
    BlendRows(rows.data(), weights.data(), n, len, fast.data());
    BlendRowsPortable(rows.data(), weights.data(), n, len, portable.data());
    EXPECT_EQ(fast, portable) << n << " rows";
  }
  for (uint32_t channels : {3u, 4u})
    for (const auto& size : {std::pair{97u, 40u}, std::pair{40u, 97u}, std::pair{300u, 7u}}) {
      const FilterTaps taps = ComputeTaps(size.first, size.second, 0, size.second);
      std::vector<uint8_t> in(size.first * channels + 8);
      for (uint8_t& b : in) b = static_cast<uint8_t>(rng());
      std::vector<uint8_t> fast(4 * size.second), portable(4 * size.second);
      BlendPixels(in.data(), channels, taps, fast.data());
      BlendPixelsPortable(in.data(), channels, taps, portable.data());
      // The output takes four bytes per pixel for either channel count. With three channels the
      // fourth byte is not compared, so the kernels may differ there.
      for (uint32_t x = 0; x < size.second; ++x)
        for (uint32_t c = 0; c < channels; ++c)
          ASSERT_EQ(fast[4 * x + c], portable[4 * x + c]) << channels << " channels, pixel " << x;
    }
}
