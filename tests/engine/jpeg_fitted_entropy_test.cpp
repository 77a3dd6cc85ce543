/*
 * Checks fitted entropy coding in two ways. Synthetic samples, smooth or noisy, go to libjpeg with
 * its optimised coding switched on and to the fitted writer, and the two files must agree byte for
 * byte. The other test takes a header-only stream, made by installing the fitted entropy coder
 * once compression has started, and feeds it whole, damaged or replaced to the segment copier,
 * which must either append all of it up to the end marker or leave its output untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "codecs/jpeg_fitted_entropy.h"
#include "codecs/jpeg_table_segments.h"
#include "libjpeg_files.h"
#include "profile_fixtures.h"
#include "test_images.h"

namespace {

// Photo-like samples: 3 components, or the green one alone.
JpegSamples PlasmaSamples(uint32_t width, uint32_t height, int components, uint32_t seed = 3) {
  const CxImage image = MakePlasma(width, height, seed);
  JpegSamples s{width, height, components, {}};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // Row order and colour fidelity don't matter here, since both writers are given the same
      // samples; only the interleaved layout, one or three values a pixel, has to match the
      // component count.
      const RgbQuad c = image.GetPixelColor(x, y);
      if (components == 1)
        s.data.push_back(c.rgbGreen);
      else
        s.data.insert(s.data.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
    }
  return s;
}

// Noise over grey, its amplitude halved from one 8 x 8 square to the next
// over `levels` steps down to none: the rarer symbols come in ever smaller
// numbers, so that their fitted codes would pass 16 bits before they are
// cut. One level is noise at full amplitude everywhere.
JpegSamples NoiseSamples(uint32_t width, uint32_t height, int components, int levels) {
  // The fixed seed gives the same noise on every run, so a mismatch can be reproduced.
  std::mt19937 random(7);
  JpegSamples s{width, height, components, {}};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // With 11 levels, the square at x = 8, y = 0 gets 31 % 11 = 9 and stays flat grey, while the
      // one at x = 0, y = 8 gets 17 % 11 = 6 and an amplitude of 255 >> 6 = 3. With one level the
      // remainder is 0 throughout.
      const int halvings = static_cast<int>(((x / 8) * 31 + (y / 8) * 17) % levels);
      const int amplitude = halvings >= 8 ? 0 : 255 >> halvings;
      for (int c = 0; c < components; ++c) {
        // The cast comes before the subtraction, as the generator's unsigned result could not go
        // below zero. At amplitude 255 the noise runs from -127 to 128, so 128 + 128 = 256 needs
        // the clamp below.
        const int noise = static_cast<int>(random() % (amplitude + 1)) - amplitude / 2;
        s.data.push_back(static_cast<JSAMPLE>(std::clamp(128 + noise, 0, 255)));
      }
    }
  return s;
}

}  // namespace

TEST(JpegFittedEntropy, EqualsLibjpegsOwnOptimisedCoding) {
  struct Case {
    const char* name;
    JpegSamples samples;
    LibjpegOptions options;
  };
  const std::vector<uint8_t> icc = SrgbProfile();
  // Sizes such as 37 x 23 leave partly filled blocks at the right and bottom edges. Grey cases
  // must set the colour space along with the single component.
  const Case cases[] = {
      {"4:2:0 q85", PlasmaSamples(160, 96, 3), {.quality = 85}},
      {"4:4:4 q95", PlasmaSamples(160, 96, 3), {.fullChroma = true, .quality = 95}},
      {"grey q50", PlasmaSamples(96, 64, 1), {.space = JCS_GRAYSCALE, .quality = 50}},
      {"4:2:0 q100", PlasmaSamples(64, 64, 3, 5), {.quality = 100}},
      {"1 x 1 4:2:0", PlasmaSamples(1, 1, 3), {.quality = 85}},
      {"1 x 1 grey", PlasmaSamples(1, 1, 1), {.space = JCS_GRAYSCALE, .quality = 85}},
      {"odd 4:2:0", PlasmaSamples(37, 23, 3), {.quality = 85}},
      {"odd 4:4:4", PlasmaSamples(41, 9, 3), {.fullChroma = true, .quality = 95}},
      {"noise q100 4:4:4", NoiseSamples(96, 80, 3, 1), {.fullChroma = true, .quality = 100}},
      {"long codes grey", NoiseSamples(1024, 256, 1, 11), {.space = JCS_GRAYSCALE, .quality = 100}},
      {"long codes 4:2:0", NoiseSamples(512, 512, 3, 11), {.quality = 95}},
      {"long codes 4:4:4", NoiseSamples(512, 256, 3, 12), {.fullChroma = true, .quality = 100}},
      {"markers and profile",
       PlasmaSamples(80, 48, 3),
       {.quality = 85, .bigMarkers = 2, .icc = icc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only this copy asks for optimisation; the fitted writer gets the options as listed.
    LibjpegOptions optimised = c.options;
    optimised.optimize = true;
    const std::vector<uint8_t> expected = WriteJpegWithLibjpeg(c.samples, optimised);
    const std::vector<uint8_t> fitted = WriteJpegWithFittedEntropy(c.samples, c.options);
    EXPECT_EQ(fitted.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both files; the size check above
    // still gives a first clue.
    EXPECT_TRUE(fitted == expected);
  }
}

TEST(JpegFittedEntropy, RefusesHeadersItDidNotExpect) {
  const JpegSamples samples = PlasmaSamples(48, 32, 3);
  const std::vector<uint8_t> whole = WriteJpegWithLibjpeg(samples, {});
  JpegFittedEntropy entropy;
  // The hook captures the coder by reference, so it is declared outside the call. What comes back
  // is the headers directly followed by the two-byte end marker.
  const std::vector<uint8_t> headers = WriteJpegWithLibjpeg(
      samples, {.afterStart = [&entropy](j_compress_ptr c) { InstallFittedEntropy(c, entropy); }});
  // All entries are null, meaning no table is replaced.
  const std::array<const HuffmanTableSpec*, kHuffmanSlots> none{};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Dropping one byte splits the end marker, and 40 bytes stop inside a segment's payload.
  const Case cases[] = {
      {"scan data present", whole},
      {"cut before the end", {headers.begin(), headers.end() - 1}},
      {"cut in a segment", {headers.begin(), headers.begin() + 40}},
      {"not a JPEG", {0x89, 'P', 'N', 'G', 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two bytes already present show whether a refusal appended anything or cleared the
    // buffer.
    std::vector<uint8_t> out{1, 2};
    EXPECT_FALSE(AppendSegmentsWithTables(c.bytes.data(), c.bytes.size(), none, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2}));
  }
  // As libjpeg wrote them, the headers come back whole but for the end.
  std::vector<uint8_t> out;
  ASSERT_TRUE(AppendSegmentsWithTables(headers.data(), headers.size(), none, out));
  EXPECT_TRUE(out == std::vector<uint8_t>(headers.begin(), headers.end() - 2));
}
