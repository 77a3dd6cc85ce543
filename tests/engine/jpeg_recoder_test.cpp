/*
 * Checks that giving a baseline JPEG Huffman codes fitted to its own data yields, byte for byte,
 * the file libjpeg writes with its optimising option, and that the pixels stay the same. Synthetic
 * samples go through libjpeg to make the input, through Recode, and back through libjpeg for
 * comparison. Files outside the supported kind, broken files and files with random bit flips go
 * the same way, and a refusal must leave no output. The last test covers the file-writing wrapper,
 * which passes on unchanged what cannot be re-coded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "codecs/jpeg_huffman_recoder.h"
#include "io/cx_file.h"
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
  std::mt19937 random(7);
  JpegSamples s{width, height, components, {}};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // The steps jump about: with 11 levels the square right of the first takes 31 % 11 = 9 and
      // the one below it 17 % 11 = 6.
      const int halvings = static_cast<int>(((x / 8) * 31 + (y / 8) * 17) % levels);
      // 255 >> 7 is still 1, so silence starts at step 8; with 11 levels the steps 8, 9 and 10 are
      // all flat grey.
      const int amplitude = halvings >= 8 ? 0 : 255 >> halvings;
      for (int c = 0; c < components; ++c) {
        // At amplitude 255 the noise runs from -127 to 128, and 128 + 128 = 256 has to be clamped
        // to 255. At amplitude 0 it is random() % 1 = 0, which leaves plain 128.
        const int noise = static_cast<int>(random() % (amplitude + 1)) - amplitude / 2;
        s.data.push_back(static_cast<JSAMPLE>(std::clamp(128 + noise, 0, 255)));
      }
    }
  return s;
}

JpegRecodeResult Recode(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  return RecodeJpegHuffman(in.data(), in.size(), out);
}

// The offset of the first byte after the scan header.
size_t ScanDataOffset(const std::vector<uint8_t>& jpeg) {
  // Starts behind the two-byte start marker and hops from segment to segment. The big-endian
  // length counts its own two bytes but not the marker, hence i + 2 + length: a scan header of
  // length 12 puts the data at i + 14. Without a scan header the result is the file size.
  for (size_t i = 2; i + 3 < jpeg.size();) {
    const size_t length = (size_t{jpeg[i + 2]} << 8) | jpeg[i + 3];
    if (jpeg[i + 1] == 0xDA) return i + 2 + length;
    i += 2 + length;
  }
  return jpeg.size();
}

}  // namespace

TEST(JpegRecoder, EqualsLibjpegsOwnOptimisedCoding) {
  struct Case {
    const char* name;
    JpegSamples samples;
    LibjpegOptions options;
  };
  const std::vector<uint8_t> icc = SrgbProfile();
  // The odd sizes leave blocks partly outside the picture: 37 x 23 in 4:2:0 is coded as 3 x 2
  // units of 16 x 16, or 48 x 32 pixels.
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
    const std::vector<uint8_t> standard = WriteJpegWithLibjpeg(c.samples, c.options);
    LibjpegOptions optimised = c.options;
    optimised.optimize = true;
    const std::vector<uint8_t> expected = WriteJpegWithLibjpeg(c.samples, optimised);
    std::vector<uint8_t> recoded;
    ASSERT_EQ(Recode(standard, recoded), JpegRecodeResult::Recoded);
    // The sizes are compared on their own because a failure then shows two numbers, where the byte
    // comparison reports only false.
    EXPECT_EQ(recoded.size(), expected.size());
    EXPECT_TRUE(recoded == expected);
    const JpegSamples before = DecodeJpegWithLibjpeg(standard);
    // Two empty decodes would compare equal and prove nothing about the pixels.
    ASSERT_FALSE(before.data.empty());
    EXPECT_TRUE(DecodeJpegWithLibjpeg(recoded).data == before.data);
  }
}

TEST(JpegRecoder, RefusesWhatItDoesNotKnow) {
  const JpegSamples samples = PlasmaSamples(48, 32, 3);
  const std::vector<uint8_t> valid = WriteJpegWithLibjpeg(samples, {});
  const size_t scan = ScanDataOffset(valid);
  // The bad-code case overwrites eight bytes from here on. This also stops the test if no scan
  // header was found, as the offset is then the file size.
  ASSERT_LT(scan + 8, valid.size());

  std::vector<uint8_t> twelveBit = valid;
  // The frame header is FF C0, two length bytes, then the sample precision, so the precision sits
  // at i + 4.
  for (size_t i = 2; i + 4 < twelveBit.size(); ++i)
    if (twelveBit[i] == 0xFF && twelveBit[i + 1] == 0xC0) {
      twelveBit[i + 4] = 12;
      break;
    }
  std::vector<uint8_t> badCode = valid;  // sixteen one bits: no standard code
  // A zero after each FF marks it as data; FF FF would read as the start of a marker. The eight
  // bytes FF 00 FF 00 ... thus carry 32 one bits, more than the longest code of 16.
  std::fill(badCode.begin() + static_cast<std::ptrdiff_t>(scan),
            badCode.begin() + static_cast<std::ptrdiff_t>(scan) + 8, uint8_t{0xFF});
  for (size_t i = 1; i < 8; i += 2) badCode[scan + i] = 0;
  std::vector<uint8_t> extraData = valid;
  // The last two bytes are the end marker, so the extra ones land between the coded blocks and it.
  // None is FF, so they cannot pass for a marker.
  extraData.insert(extraData.end() - 2, {0x12, 0x34, 0x56});

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    JpegRecodeResult expected;
  };
  const Case cases[] = {
      {"progressive", WriteJpegWithLibjpeg(samples, {.progressive = true}),
       JpegRecodeResult::Unsupported},
      {"arithmetic", WriteJpegWithLibjpeg(samples, {.arithmetic = true}),
       JpegRecodeResult::Unsupported},
      {"restarts", WriteJpegWithLibjpeg(samples, {.restartRows = 1}),
       JpegRecodeResult::Unsupported},
      {"12-bit", twelveBit, JpegRecodeResult::Unsupported},
      {"empty", {}, JpegRecodeResult::Damaged},
      {"not a JPEG", {0x89, 'P', 'N', 'G', 0, 0, 0, 0}, JpegRecodeResult::Damaged},
      {"code not in the table", badCode, JpegRecodeResult::Damaged},
      {"data past the last block", extraData, JpegRecodeResult::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled beforehand, so that the check for an empty vector shows that a refusal clears old
    // output.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_EQ(Recode(c.bytes, out), c.expected);
    EXPECT_TRUE(out.empty());
  }
  // Cut anywhere, the file is refused.
  for (size_t cut = 0; cut < valid.size(); ++cut) {
    // Each cut gets a buffer of its own, so reading past it cannot quietly land in the rest of the
    // valid file. The longest cut lacks only the last byte of the end marker.
    const std::vector<uint8_t> part(valid.begin(),
                                    valid.begin() + static_cast<std::ptrdiff_t>(cut));
    std::vector<uint8_t> out;
    EXPECT_NE(Recode(part, out), JpegRecodeResult::Recoded) << cut;
  }
}

TEST(JpegRecoder, DamagedFilesAreRefusedOrRecodedToTheSamePixels) {
  const std::vector<uint8_t> valid =
      WriteJpegWithLibjpeg(PlasmaSamples(40, 24, 3), {.fullChroma = true, .quality = 90});
  std::mt19937 random(21);
  int recoded = 0;
  for (int copy = 0; copy < 400; ++copy) {
    std::vector<uint8_t> damaged = valid;
    for (int flips = 0; flips < 3; ++flips) {
      const size_t at = random() % damaged.size();
      // Toggles one bit. Two flips may hit the same bit and cancel out, so a copy has at most
      // three changed bits.
      damaged[at] = static_cast<uint8_t>(damaged[at] ^ (1u << (random() % 8)));
    }
    std::vector<uint8_t> out;
    if (Recode(damaged, out) != JpegRecodeResult::Recoded) continue;
    ++recoded;
    EXPECT_TRUE(DecodeJpegWithLibjpeg(out).data == DecodeJpegWithLibjpeg(damaged).data) << copy;
  }
  // Without this, a recoder that refused every copy would pass.
  EXPECT_GT(recoded, 0);
}

TEST(JpegRecoder, WritesTheFittedFileOrTheOneItWasGiven) {
  const std::vector<uint8_t> standard = WriteJpegWithLibjpeg(PlasmaSamples(64, 48, 3), {});
  const std::vector<uint8_t> optimised =
      WriteJpegWithLibjpeg(PlasmaSamples(64, 48, 3), {.optimize = true});
  CxMemFile fitted;
  ASSERT_TRUE(WriteJpegWithFittedTables(fitted, standard));
  EXPECT_TRUE(fitted.TakeBuffer() == optimised);
  // A file it cannot re-code is written as it came.
  const std::vector<uint8_t> progressive =
      WriteJpegWithLibjpeg(PlasmaSamples(64, 48, 3), {.progressive = true});
  CxMemFile asGiven;
  // True means that the file was written, not that it was re-coded: the recoder itself answers
  // Unsupported for a progressive file.
  ASSERT_TRUE(WriteJpegWithFittedTables(asGiven, progressive));
  EXPECT_TRUE(asGiven.TakeBuffer() == progressive);
}
