/*
 * Runs the JPEG codec in both directions against references: files written by libjpeg go through
 * the decoder, files from the encoder are decoded back, and the pixels are compared with the
 * source picture, with Qt or with libjpeg's own decoding. The pictures are flat quadrants or
 * blocks, whose colours can be checked point by point, or a plasma image, whose fidelity is
 * measured as a whole. Much of the damaged input is made by finding a marker in a valid file and
 * cutting or patching relative to it, so that the bytes before the damage stay well formed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bad_input.h"
#include "codecs/jpeg_codec.h"
#include "file_parts.h"
#include "image/cx_image.h"
#include "image/pixel_limit.h"
#include "libjpeg_files.h"
#include "pixel_limit_guard.h"
#include "pixels/icc_profile.h"
#include "profile_fixtures.h"
#include "qt_reference.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

// Four flat quadrants, split off the 8-pixel block grid. In CMYK the last
// one is grey made of black ink alone.
constexpr uint32_t kW = 48, kH = 40;
const uint8_t kQuadRgb[4][3] = {{220, 30, 30}, {30, 200, 40}, {40, 50, 210}, {128, 128, 128}};
const uint8_t kQuadGrey[4] = {40, 100, 170, 230};
// Numbers the quadrants row by row: 0 and 1 on top, 2 and 3 below. Pixel (24, 20) is the first one
// of quadrant 3.
int Quadrant(uint32_t x, uint32_t y) { return (x >= kW / 2 ? 1 : 0) + (y >= kH / 2 ? 2 : 0); }

// invertCmyk: store CMYK as Adobe applications do, 255 meaning no ink.
JpegSamples QuadrantSamples(int components, bool invertCmyk = true) {
  // Samples are packed from the top row down, one byte per component: 48 * 40 * 3 = 5760 bytes for
  // RGB.
  JpegSamples s{kW, kH, components, {}};
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) {
      const int q = Quadrant(x, y);
      if (components == 1) {
        s.data.push_back(kQuadGrey[q]);
      } else if (components == 3) {
        s.data.insert(s.data.end(), kQuadRgb[q], kQuadRgb[q] + 3);
      } else {
        // Inverted: C' = R, M' = G, Y' = B with no black; the grey uses K' = 128.
        const uint8_t inv[4] = {
            q == 3 ? uint8_t{255} : kQuadRgb[q][0], q == 3 ? uint8_t{255} : kQuadRgb[q][1],
            q == 3 ? uint8_t{255} : kQuadRgb[q][2], q == 3 ? uint8_t{128} : uint8_t{255}};
        // Without inversion 0 means no ink: the red quadrant's (220, 30, 30, 255) becomes (35,
        // 225, 225, 0).
        for (uint8_t v : inv) s.data.push_back(invertCmyk ? v : static_cast<uint8_t>(255 - v));
      }
    }
  return s;
}

// Reads through GetPixelColor, so the result is RGB whatever the image's depth; alpha is left out.
JpegSamples ImageSamples(const CxImage& image) {
  JpegSamples s{image.GetWidth(), image.GetHeight(), 3, {}};
  for (uint32_t y = 0; y < s.height; ++y)
    for (uint32_t x = 0; x < s.width; ++x) {
      const RgbQuad c = image.GetPixelColor(x, y);
      s.data.insert(s.data.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
    }
  return s;
}

// Looks at raw byte pairs instead of walking the segments. That also finds markers inside the scan
// data, such as D0 to D7, because an FF that belongs to the coded data is followed by a stuffed
// 00.
bool HasMarker(const std::vector<uint8_t>& bytes, uint8_t lo, uint8_t hi) {
  // Comparing i + 1 with the size, rather than i with size() - 1, keeps an empty vector from
  // wrapping around.
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] >= lo && bytes[i + 1] <= hi) return true;
  return false;
}

}  // namespace

TEST(JpegDecode, ReadsWhatOtherEncodersWrite) {
  struct Case {
    const char* name;
    int components;
    LibjpegOptions options;
    bool qtReference;  // Qt reads every CMYK file as Adobe-inverted
  };
  const Case cases[] = {
      {"baseline YCbCr", 3, {}, true},
      {"progressive YCbCr", 3, {.progressive = true}, true},
      {"RGB colour space", 3, {.space = JCS_RGB}, true},
      {"restart markers", 3, {.restartRows = 1}, true},
      {"grey", 1, {.space = JCS_GRAYSCALE}, true},
      {"progressive grey", 1, {.space = JCS_GRAYSCALE, .progressive = true}, true},
      {"Adobe CMYK", 4, {.space = JCS_CMYK}, true},
      {"Adobe YCCK", 4, {.space = JCS_YCCK}, true},
      {"progressive Adobe YCCK", 4, {.space = JCS_YCCK, .progressive = true}, true},
      {"plain CMYK", 4, {.space = JCS_CMYK, .adobe = false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The polarity of the samples follows the file's adobe option. With one fixed polarity, either
    // the Adobe files or the plain CMYK file would hold the wrong inks and the colour checks below
    // would fail.
    const std::vector<uint8_t> bytes =
        WriteJpegWithLibjpeg(QuadrantSamples(c.components, c.options.adobe), c.options);
    // Confirms that the writer honoured the options, so that a case cannot pass on an ordinary
    // baseline file: C2 starts a progressive frame, D0 to D7 are the restart markers.
    ASSERT_EQ(HasMarker(bytes, 0xC2, 0xC2), c.options.progressive);
    ASSERT_EQ(HasMarker(bytes, 0xD0, 0xD7), c.options.restartRows > 0);
    const CxImage img = DecodeFromBytes(bytes, kFormatJpeg);
    ASSERT_TRUE(img.IsValid()) << img.GetLastError();
    EXPECT_EQ(img.GetWidth(), kW);
    EXPECT_EQ(img.GetHeight(), kH);
    EXPECT_EQ(img.GetType(), static_cast<uint32_t>(kFormatJpeg));
    EXPECT_FALSE(img.AlphaIsValid());
    if (c.components == 1) {
      EXPECT_EQ(img.GetBpp(), 8u);
      ASSERT_EQ(img.GetNumColors(), 256u);
      EXPECT_EQ(img.GetPaletteColor(77), (RgbQuad{77, 77, 77, 0}));
    } else {
      EXPECT_EQ(img.GetBpp(), 24u);
    }
    // Takes one pixel near each outer corner, (6, 5), (41, 5), (6, 34) and (41, 34), hence one per
    // quadrant and well away from the edges between them, where the colours smear.
    for (uint32_t y : {5u, kH - 6}) {
      for (uint32_t x : {6u, kW - 7}) {
        const int q = Quadrant(x, y);
        const RgbQuad px = img.GetPixelColor(x, y);
        const uint8_t r = c.components == 1 ? kQuadGrey[q] : kQuadRgb[q][0];
        const uint8_t g = c.components == 1 ? kQuadGrey[q] : kQuadRgb[q][1];
        const uint8_t b = c.components == 1 ? kQuadGrey[q] : kQuadRgb[q][2];
        EXPECT_NEAR(px.rgbRed, r, 6) << x << "," << y;
        EXPECT_NEAR(px.rgbGreen, g, 6) << x << "," << y;
        EXPECT_NEAR(px.rgbBlue, b, 6) << x << "," << y;
      }
    }
    // This bound is tighter than the 6 levels allowed above, because both readers start from the
    // same file and the loss made in writing it cancels out. Plain CMYK is left out, as Qt would
    // take its inks for inverted ones.
    if (c.qtReference) {
      EXPECT_LE(DifferenceFromQt(img, QtDecode(bytes, "JPEG")), 1);
    }
  }
}

TEST(JpegDecode, ShrinkOnLoadPicksTheSmallestScaleThatCovers) {
  const CxImage plasma = MakePlasma(200, 120, 3);
  struct Source {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Source sources[] = {
      {"baseline", EncodeToBytes(plasma, kFormatJpeg)},
      {"progressive", WriteJpegWithLibjpeg(ImageSamples(plasma), {.progressive = true})},
  };
  // The minimum must be met on both sides: 26 x 1 rules out 25 x 15 by its width, 1 x 16 by its
  // height, and both give 50 x 30. A single 0 makes no demand on its side, while 0 x 0 loads the
  // full size. No scale covers 400 x 400, which gives the full size and not an enlarged one.
  struct Case {
    uint32_t minW, minH, w, h;
  };
  // Scales 1/8, 1/4, 1/2 and 1 of 200 x 120 give 25 x 15, 50 x 30, 100 x 60
  // and 200 x 120; the scales between them are never used.
  const Case cases[] = {{0, 0, 200, 120},   {25, 15, 25, 15},    {26, 1, 50, 30},
                        {1, 16, 50, 30},    {100, 0, 100, 60},   {0, 61, 200, 120},
                        {101, 0, 200, 120}, {400, 400, 200, 120}};
  for (const Source& s : sources) {
    ASSERT_FALSE(s.bytes.empty());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(s.name) + " min " + std::to_string(c.minW) + "x" +
                   std::to_string(c.minH));
      CxImage img;
      img.SetDecodeMinSize(c.minW, c.minH);
      ASSERT_TRUE(img.Decode(s.bytes.data(), s.bytes.size(), kFormatJpeg)) << img.GetLastError();
      EXPECT_EQ(img.GetWidth(), c.w);
      EXPECT_EQ(img.GetHeight(), c.h);
      // The original size is that of the file, whatever scale was used.
      EXPECT_EQ(img.GetOriginalWidth(), 200u);
      EXPECT_EQ(img.GetOriginalHeight(), 120u);
    }
  }
  // At 1/8 each pixel is the mean of an 8 x 8 block of the full image.
  const CxImage full = DecodeFromBytes(sources[0].bytes, kFormatJpeg);
  CxImage eighth;
  // Every scale covers 1 x 1, so this picks the smallest, 1/8. Leaving the minimum at 0 x 0 would
  // load the full size.
  eighth.SetDecodeMinSize(1, 1);
  ASSERT_TRUE(eighth.Decode(sources[0].bytes.data(), sources[0].bytes.size(), kFormatJpeg));
  ASSERT_EQ(eighth.GetWidth(), 25u);
  int worst = 0;
  for (uint32_t by = 0; by < eighth.GetHeight(); ++by)
    for (uint32_t bx = 0; bx < eighth.GetWidth(); ++bx) {
      // 25 * 8 = 200 and 15 * 8 = 120, so each block lies wholly inside the full image and 64 is
      // the right divisor for all of them.
      int sum[3] = {};
      for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
          const RgbQuad p = full.GetPixelColor(bx * 8 + x, by * 8 + y);
          sum[0] += p.rgbRed, sum[1] += p.rgbGreen, sum[2] += p.rgbBlue;
        }
      const RgbQuad e = eighth.GetPixelColor(bx, by);
      worst = std::max({worst, std::abs(e.rgbRed - sum[0] / 64), std::abs(e.rgbGreen - sum[1] / 64),
                        std::abs(e.rgbBlue - sum[2] / 64)});
    }
  // The match is not exact, because the full decode rounds and clamps each pixel before the mean
  // is taken here.
  EXPECT_LE(worst, 12);
}

TEST(JpegEncode, QualityTradesSizeForFidelity) {
  const CxImage plasma = MakePlasma(512, 384, 5);
  struct Case {
    uint8_t quality;
    double minPsnr;
  };
  // Keep the cases in order of rising quality: each file must be larger than the one before it.
  // Quality 0 is there to show that the lowest setting still gives a file that decodes.
  const Case cases[] = {{0, 15.0}, {30, 28.0}, {90, 32.0}, {100, 36.0}};
  size_t lastSize = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.quality));
    CxImage src = plasma;
    src.SetJpegQuality(c.quality);
    const std::vector<uint8_t> bytes = EncodeToBytes(src, kFormatJpeg);
    ASSERT_FALSE(bytes.empty());
    EXPECT_GT(bytes.size(), lastSize);
    lastSize = bytes.size();
    const CxImage back = DecodeFromBytes(bytes, kFormatJpeg);
    ASSERT_TRUE(back.IsValid()) << back.GetLastError();
    EXPECT_EQ(back.GetBpp(), 24u);
    EXPECT_GE(Psnr(plasma, back), c.minPsnr);
    // A second reader checks the file itself; a round trip through one codec could hide an error
    // that its two halves share.
    EXPECT_LE(DifferenceFromQt(back, QtDecode(bytes, "JPEG")), 1);
  }
}

// The file's luma sampling and scan type, from its header.
struct JpegLayout {
  // The starting values are ones the test rejects, factors of 0 and a progressive scan, so a
  // layout that was never filled in cannot pass.
  int lumaH = 0, lumaV = 0;
  bool progressive = true;
};

// Reads the header only and starts no decompression, so the object can be destroyed straight away.
// Component 0 is luma. Where chroma has factors of 1 x 1, luma factors of 2 x 2 mean chroma halved
// both ways, and 1 x 1 means full chroma.
JpegLayout ReadLayout(const std::vector<uint8_t>& bytes) {
  jpeg_decompress_struct c;
  jpeg_error_mgr err;
  // The error manager has to be in place before jpeg_create_decompress, which can already report
  // through it. The standard one ends the process on a fatal error, so the bytes must hold a valid
  // header.
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&c, TRUE);
  const JpegLayout layout{c.comp_info[0].h_samp_factor, c.comp_info[0].v_samp_factor,
                          c.progressive_mode != 0};
  jpeg_destroy_decompress(&c);
  return layout;
}

TEST(JpegEncode, ChromaByQualityWithFittedHuffmanTables) {
  const CxImage plasma = MakePlasma(160, 96, 9);
  struct Case {
    uint8_t quality;
    bool fullChroma;
  };
  // The change to full chroma falls between 89 and 90, so both neighbours are tested.
  const Case cases[] = {{50, false}, {89, false}, {90, true}, {100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.quality));
    CxImage src = plasma;
    src.SetJpegQuality(c.quality);
    const std::vector<uint8_t> ours = EncodeToBytes(src, kFormatJpeg);
    ASSERT_FALSE(ours.empty());
    const JpegLayout layout = ReadLayout(ours);
    EXPECT_EQ(layout.lumaH, c.fullChroma ? 1 : 2);
    EXPECT_EQ(layout.lumaV, c.fullChroma ? 1 : 2);
    EXPECT_FALSE(layout.progressive);
    // The same coefficients with the standard tables: identical pixels,
    // more bytes.
    const std::vector<uint8_t> standard = WriteJpegWithLibjpeg(
        ImageSamples(plasma), {.fullChroma = c.fullChroma, .quality = c.quality});
    // Strictly smaller: with equal sizes the fitted tables would have gained nothing.
    EXPECT_LT(ours.size(), standard.size());
    // Byte for byte what libjpeg writes when it fits the tables itself.
    EXPECT_TRUE(ours == WriteJpegWithLibjpeg(
                            ImageSamples(plasma),
                            {.fullChroma = c.fullChroma, .optimize = true, .quality = c.quality}));
    EXPECT_TRUE(
        SamePixels(DecodeFromBytes(ours, kFormatJpeg), DecodeFromBytes(standard, kFormatJpeg)));
  }
}

TEST(JpegEncode, PaletteImagesBecomeGreyOrColourJpeg) {
  // 16 x 16 flat blocks; their centres lie away from the chroma smear that
  // subsampling leaves along the edges.
  constexpr uint32_t kBlock = 16;
  auto blocks = [](uint32_t bpp, const std::vector<RgbQuad>& palette) {
    CxImage img;
    img.Create(4 * kBlock, 3 * kBlock, bpp);
    img.SetPalette(palette.data(), static_cast<uint32_t>(palette.size()));
    // The factor 5 shifts each row of blocks against the one above. With 16 or 256 colours the 12
    // blocks use indices 0 to 3, 5 to 8 and 10 to 13, none of them twice; with two colours they
    // form a chequerboard. The modulo keeps the index inside the palette.
    for (uint32_t y = 0; y < img.GetHeight(); ++y)
      for (uint32_t x = 0; x < img.GetWidth(); ++x)
        img.SetPixelIndex(x, y,
                          static_cast<uint8_t>((x / kBlock + 5 * (y / kBlock)) % palette.size()));
    return img;
  };
  std::vector<RgbQuad> reversedGrey, colours;
  // Index i holds the grey 255 - i, so an encoder that wrote indices as grey levels, without
  // looking them up, would produce a negative and fail.
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(255 - i);
    reversedGrey.push_back({v, v, v, 0});
  }
  // The channels change at different rates, and the last one wraps, so the palette is not grey:
  // entry 10 holds 160, 165 and 400 - 256 = 144.
  for (int i = 0; i < 16; ++i)
    colours.push_back({static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 9),
                       static_cast<uint8_t>(i * 40 % 256), 0});
  struct Case {
    const char* name;
    CxImage image;
    uint32_t bpp;  // of the decoded file: 8 is a single-channel JPEG
  };
  const Case cases[] = {
      {"8-bit reversed grey palette", blocks(8, reversedGrey), 8},
      {"4-bit grey",
       blocks(4, {{0, 0, 0, 0}, {90, 90, 90, 0}, {200, 200, 200, 0}, {255, 255, 255, 0}}), 8},
      {"1-bit grey", blocks(1, {{30, 30, 30, 0}, {220, 220, 220, 0}}), 8},
      {"8-bit colour", blocks(8, colours), 24},
      {"4-bit colour", blocks(4, colours), 24},
      {"1-bit colour", blocks(1, {{0, 0, 255, 0}, {255, 255, 0, 0}}), 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CxImage back = RoundTrip(c.image, kFormatJpeg);
    ASSERT_TRUE(back.IsValid()) << back.GetLastError();
    EXPECT_EQ(back.GetBpp(), c.bpp);
    // Starting at 8 with steps of 16 lands on the centre of each of the 12 blocks.
    for (uint32_t y = kBlock / 2; y < back.GetHeight(); y += kBlock)
      for (uint32_t x = kBlock / 2; x < back.GetWidth(); x += kBlock) {
        const RgbQuad want = c.image.GetPixelColor(x, y), got = back.GetPixelColor(x, y);
        EXPECT_NEAR(got.rgbRed, want.rgbRed, 6) << x << "," << y;
        EXPECT_NEAR(got.rgbGreen, want.rgbGreen, 6) << x << "," << y;
        EXPECT_NEAR(got.rgbBlue, want.rgbBlue, 6) << x << "," << y;
      }
  }
}

TEST(JpegEncode, AlphaIsDropped) {
  CxImage plain = MakePlasma(40, 30);
  CxImage withAlpha = plain;
  ASSERT_TRUE(withAlpha.AlphaCreate());
  // Alpha grows by 8 a row, from 0 to 29 * 8 = 232, so no row is opaque. An encoder that blended
  // the colours with alpha would give other bytes than for the plain image.
  for (uint32_t y = 0; y < 30; ++y)
    std::memset(withAlpha.AlphaScanLine(y), static_cast<int>(y * 8), 40);
  EXPECT_EQ(EncodeToBytes(withAlpha, kFormatJpeg), EncodeToBytes(plain, kFormatJpeg));
  EXPECT_FALSE(RoundTrip(withAlpha, kFormatJpeg).AlphaIsValid());
}

TEST(JpegCodec, KeepsTheIccProfile) {
  // Larger than one APP2 marker holds, so it is split and joined again.
  std::vector<uint8_t> profile(150000);
  // A marker segment holds less than 64 KiB, so 150000 bytes need at least three. Random content
  // exposes a piece that is lost or joined in the wrong order, and the fixed seed gives the same
  // bytes on each run.
  std::mt19937 rng(7);
  for (uint8_t& b : profile) b = static_cast<uint8_t>(rng());
  for (CxImage img : {MakePlasma(32, 24), MakeGreyImage(32, 24)}) {
    // Checked before a profile is set: an image without one must not gain one on the way.
    EXPECT_TRUE(RoundTrip(img, kFormatJpeg).GetIccProfile().empty());
    // The colour space the header declares.
    std::copy_n(img.GetBpp() == 24 ? "RGB " : "GRAY", 4, profile.begin() + 16);
    img.SetIccProfile(profile);
    const CxImage back = RoundTrip(img, kFormatJpeg);
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetIccProfile(), profile);
  }
}

TEST(JpegCodec, ReadsAndWritesFilesInChunks) {
  // Big markers make the reader skip more than its buffer holds.
  TempDir dir;
  const JpegSamples samples = ImageSamples(MakePlasma(600, 400, 9));
  const std::vector<uint8_t> plain = WriteJpegWithLibjpeg(samples, {});
  const std::vector<uint8_t> marked = WriteJpegWithLibjpeg(samples, {.bigMarkers = 3});
  // Guards the set-up: the three markers must add more than 195000 bytes, about 65000 each, or the
  // long skips would go untested.
  ASSERT_GT(marked.size(), plain.size() + 195000);
  ASSERT_TRUE(WriteFileBytes(dir.File("marked.jpg"), marked));
  const CxImage reference = DecodeFromBytes(plain, kFormatJpeg);
  CxImage fromFile;
  ASSERT_TRUE(fromFile.Load(dir.File("marked.jpg"), kFormatJpeg)) << fromFile.GetLastError();
  EXPECT_TRUE(SamePixels(fromFile, reference));
  // The same markers have to be skipped when the input is memory.
  EXPECT_TRUE(SamePixels(DecodeFromBytes(marked, kFormatJpeg), reference));

  ASSERT_TRUE(reference.Save(dir.File("again.jpg"), kFormatJpeg));
  // A tiny file would show little about writing in chunks, so the saved one must exceed 64 KiB.
  EXPECT_GT(ReadFileBytes(dir.File("again.jpg")).size(), 64u * 1024);
  CxImage again;
  // Format 0 names no format; the loader has to settle on JPEG by itself, which GetType confirms.
  ASSERT_TRUE(again.Load(dir.File("again.jpg"), 0));
  EXPECT_EQ(again.GetType(), static_cast<uint32_t>(kFormatJpeg));
  // Saving encodes the picture once more, so the pixels come back close to the reference but not
  // equal.
  EXPECT_GE(Psnr(reference, again), 32.0);
}

TEST(JpegCodec, ProbeReadsOnlyTheHeader) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t bpp;
  };
  const Case cases[] = {
      {"colour", WriteJpegWithLibjpeg(QuadrantSamples(3), {}), 24},
      {"grey", WriteJpegWithLibjpeg(QuadrantSamples(1), {.space = JCS_GRAYSCALE}), 8},
      {"CMYK", WriteJpegWithLibjpeg(QuadrantSamples(4), {.space = JCS_CMYK}), 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cut inside the pixel data: decoding keeps what little it read, the
    // header is still whole.
    const std::vector<uint8_t> cut(c.bytes.begin(),
                                   c.bytes.begin() + FindJpegMarker(c.bytes, 0xDA) + 20);
    // The 20 bytes kept from the scan marker on include the scan header, 14 bytes for three
    // components, which leaves about 6 bytes of coded pixels.
    EXPECT_TRUE(DecodeFromBytes(cut, kFormatJpeg).IsIncomplete());
    CxMemFile in(cut.data(), cut.size());
    ImageHeader header;
    ASSERT_TRUE(ProbeJpeg(in, header));
    EXPECT_EQ(header.width, kW);
    EXPECT_EQ(header.height, kH);
    // A four-channel file is announced with 24 bits, the depth it decodes to, not 32.
    EXPECT_EQ(header.bpp, c.bpp);
    EXPECT_EQ(header.numFrames, 1);
  }
  // A start marker followed at once by the end marker: with no frame header there is no size to
  // report.
  const uint8_t junk[] = {0xFF, 0xD8, 0xFF, 0xD9};
  CxMemFile in(junk, sizeof junk);
  ImageHeader header;
  EXPECT_FALSE(ProbeJpeg(in, header));
}

TEST(JpegCodec, SniffsTheStartOfImageMarker) {
  const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0};
  const uint8_t other[] = {0xFF, 0xD8, 0x00, 0xE0};
  // Three bytes are enough to decide. With two the answer is no, and FF D8 alone does not do
  // either: the third byte has to be the FF of the next marker.
  EXPECT_TRUE(SniffJpeg(jpeg, 3));
  EXPECT_FALSE(SniffJpeg(jpeg, 2));
  EXPECT_FALSE(SniffJpeg(other, 4));
}

TEST(JpegDecode, BadInputsFailCleanly) {
  const std::vector<uint8_t> baseline = WriteJpegWithLibjpeg(QuadrantSamples(3), {});
  const std::vector<uint8_t> progressive =
      WriteJpegWithLibjpeg(QuadrantSamples(3), {.progressive = true});
  // Pairs a name for the failure message with the bytes. The filter below calls rfind with
  // position 0, which matches only at the start of the name.
  std::vector<NamedBytes> inputs;
  // Cut before the first scan: no pixels at all (cuts inside the scans keep
  // their rows, see below).
  for (const auto* valid : {&baseline, &progressive})
    for (NamedBytes& v : TruncatedVariants(*valid, FindJpegMarker(*valid, 0xDA)))
      if (v.first.rfind("cut", 0) != 0)
        inputs.emplace_back((valid == &baseline ? "baseline " : "progressive ") + v.first,
                            std::move(v.second));
  // The frame header (SOF0): FF C0, length, precision, height, width, components.
  const size_t sof = FindJpegMarker(baseline, 0xC0);
  // Overwrites bytes in a copy of the baseline file, counting from the FF of its frame header: 4
  // is the precision, 5 the height, 7 the width, 9 the number of components and 11 the first
  // component's sampling factors. The length stays the same, so the patch must fit inside the
  // file.
  auto patched = [&](size_t offset, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> out = baseline;
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(sof + offset));
    return out;
  };
  // 0xEA60 is 60000, high byte first, once for the height and once for the width. The bytes are
  // kept in a variable because the size check further down decodes them again.
  const std::vector<uint8_t> huge = patched(5, {0xEA, 0x60, 0xEA, 0x60});
  inputs.emplace_back("60000 x 60000", huge);
  inputs.emplace_back("height 0", patched(5, {0x00, 0x00}));
  inputs.emplace_back("width 0", patched(7, {0x00, 0x00}));
  inputs.emplace_back("12-bit precision", patched(4, {12}));
  inputs.emplace_back("no components", patched(9, {0}));
  // 0x55 asks for factors of 5 x 5, while JPEG allows 1 to 4.
  inputs.emplace_back("bad sampling factors", patched(11, {0x55}));
  const size_t dht = FindJpegMarker(baseline, 0xC4);
  std::vector<uint8_t> badTable = baseline;
  // The 16 code counts come after the marker, the length and the table id, 2 + 2 + 1 = 5 bytes,
  // and so fill offsets 5 to 20. At 255 each they claim 4080 codes, where a table holds at most
  // 256.
  std::fill(badTable.begin() + static_cast<std::ptrdiff_t>(dht + 5),
            badTable.begin() + static_cast<std::ptrdiff_t>(dht + 21), 0xFF);
  inputs.emplace_back("Huffman code counts overflow", std::move(badTable));
  inputs.emplace_back("end right after start", std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9});
  for (const NamedBytes& in : inputs)
    EXPECT_TRUE(DecodeFailsCleanly(in.second, kFormatJpeg)) << in.first;

  // The size check is ours, before anything is allocated.
  CxImage img;
  EXPECT_FALSE(img.Decode(huge.data(), huge.size(), kFormatJpeg));
  EXPECT_NE(img.GetLastError().find("size"), std::string::npos) << img.GetLastError();
  {
    // The picture has 48 * 40 = 1920 pixels, so a limit of 1919 is just low enough to refuse it.
    const PixelLimitGuard limit(kW * kH - 1);
    EXPECT_TRUE(DecodeFailsCleanly(baseline, kFormatJpeg));
    img.SetDecodeMinSize(1, 1);  // the limit applies to the size in the file
    EXPECT_FALSE(img.Decode(baseline.data(), baseline.size(), kFormatJpeg));
  }
  // Outside the guard's scope the same object loads the same file, so the limit caused the
  // refusals and they left nothing behind that blocks a later load.
  EXPECT_TRUE(img.Decode(baseline.data(), baseline.size(), kFormatJpeg));
}

// A file cut inside its scans decodes as libjpeg-turbo's own reader shows
// it: the rows read so far, the rest grey (a progressive file: the scans it
// holds, over the whole picture), and the image says it is incomplete.
TEST(JpegDecode, CutFilesKeepWhatWasReadAsLibjpegShowsIt) {
  const JpegSamples plasma = ImageSamples(MakePlasma(64, 48, 4));
  struct Case {
    const char* name;
    JpegSamples samples;
    LibjpegOptions options;
  };
  const Case cases[] = {
      {"baseline", plasma, {}},
      {"progressive", plasma, {.progressive = true}},
      {"restart markers", plasma, {.restartRows = 1}},
      {"grey", QuadrantSamples(1), {.space = JCS_GRAYSCALE}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> whole = WriteJpegWithLibjpeg(c.samples, c.options);
    // The uncut file is the control: if it were reported as incomplete too, the check on the cut
    // files would prove nothing.
    EXPECT_FALSE(DecodeFromBytes(whole, kFormatJpeg).IsIncomplete()) << c.name;
    const size_t scan = FindJpegMarker(whole, 0xDA);
    for (double at : {0.3, 0.7}) {
      SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(at));
      // The cut is a share of what follows the scan marker, so the headers before it stay whole.
      // With the marker at 600 in a file of 2600 bytes, 0.3 keeps 600 + 600 = 1200 bytes.
      const std::vector<uint8_t> cut(
          whole.begin(),
          whole.begin() +
              static_cast<std::ptrdiff_t>(scan + static_cast<size_t>((whole.size() - scan) * at)));
      const CxImage img = DecodeFromBytes(cut, kFormatJpeg);
      ASSERT_TRUE(img.IsValid()) << img.GetLastError();
      EXPECT_TRUE(img.IsIncomplete());
      const JpegSamples reference = DecodeJpegWithLibjpeg(cut);
      ASSERT_EQ(reference.width, img.GetWidth());
      ASSERT_EQ(reference.height, img.GetHeight());
      int worst = 0;
      for (uint32_t y = 0; y < img.GetHeight(); ++y)
        for (uint32_t x = 0; x < img.GetWidth(); ++x) {
          const RgbQuad px = img.GetPixelColor(x, y);
          const uint8_t* ref =
              reference.data.data() + (static_cast<size_t>(y) * reference.width + x) *
                                          static_cast<size_t>(reference.components);
          // A one-channel reference has a single byte per pixel, which then stands for green and
          // blue as well.
          const uint8_t g = ref[reference.components == 3 ? 1 : 0];
          const uint8_t b = ref[reference.components == 3 ? 2 : 0];
          worst = std::max({worst, std::abs(px.rgbRed - ref[0]), std::abs(px.rgbGreen - g),
                            std::abs(px.rgbBlue - b)});
        }
      // No tolerance here: both sides decode the same bytes, so even the filling of the lost rows
      // has to agree.
      EXPECT_EQ(worst, 0);
      if (!c.options.progressive) {
        // The last pixel lies in the part cut off, which shows as mid-grey. Progressive files are
        // exempt, because an early scan already covers the whole picture.
        EXPECT_EQ(img.GetPixelColor(img.GetWidth() - 1, img.GetHeight() - 1),
                  (RgbQuad{128, 128, 128, 255}));
      }
    }
  }
}

// A cut file may not make the decoder invent a large image from a few bytes.
TEST(JpegDecode, RefusesACutFileThatClaimsFarMoreThanItHolds) {
  std::vector<uint8_t> claims = WriteJpegWithLibjpeg(QuadrantSamples(3), {});
  const size_t sof = FindJpegMarker(claims, 0xC0);
  const uint8_t size[] = {0x0B, 0xB8, 0x0F, 0xA0};  // 4000 x 3000
  std::copy(std::begin(size), std::end(size),
            claims.begin() + static_cast<std::ptrdiff_t>(sof + 5));
  // About 100 bytes of scan, its header included, now stand for 4000 * 3000 = 12 million pixels.
  // The cut files in the test above, which claim far smaller pictures, are kept as incomplete;
  // this one must fail.
  claims.resize(FindJpegMarker(claims, 0xDA) + 100);
  EXPECT_TRUE(DecodeFailsCleanly(claims, kFormatJpeg));
}

// CMYK files with a profile go through it: the picture made CMYK by the
// profile comes back close to what it was, far closer than the plain ink
// formula brings it, and is tagged sRGB.
TEST(JpegDecode, CmykGoesThroughItsProfileToSrgb) {
  const CxImage picture = MakePlasma(64, 48, 6);
  const JpegSamples rgb = ImageSamples(picture);
  struct Case {
    const char* name;
    J_COLOR_SPACE space;
    bool adobe;
  };
  const Case cases[] = {
      {"Adobe CMYK", JCS_CMYK, true},
      {"Adobe YCCK", JCS_YCCK, true},
      {"plain CMYK", JCS_CMYK, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The adobe option goes to the ink conversion as well as to the writer, so that the samples
    // match the kind of file they are stored in.
    const JpegSamples cmyk{rgb.width, rgb.height, 4,
                           CmykFromSrgb(rgb.data, InkCmykProfile(), c.adobe)};
    // Quality 98 keeps the JPEG loss small, so the bounds below measure the colour conversion. The
    // plain file has to be written before options.icc is set; apart from the profile the two files
    // are made from the same samples and options.
    LibjpegOptions options{.space = c.space, .adobe = c.adobe, .quality = 98};
    const CxImage plain = DecodeFromBytes(WriteJpegWithLibjpeg(cmyk, options), kFormatJpeg);
    options.icc = InkCmykProfile();
    const CxImage profiled = DecodeFromBytes(WriteJpegWithLibjpeg(cmyk, options), kFormatJpeg);
    ASSERT_TRUE(profiled.IsValid()) << profiled.GetLastError();
    // A higher value means closer to the picture. At least 28 dB with the profile and at most 20
    // without leave a gap that a decoder ignoring the profile could not bridge.
    EXPECT_GE(Psnr(profiled, picture), 28.0);
    EXPECT_LE(Psnr(plain, picture), 20.0);
    // The pixels are sRGB after the conversion, so keeping the CMYK profile on them would describe
    // them wrongly.
    EXPECT_EQ(profiled.GetIccProfile(), SrgbIccProfile());
    EXPECT_TRUE(plain.GetIccProfile().empty());
  }
}

TEST(JpegDecode, StopsAfterTooManyProgressiveScans) {
  // Repeating the last scan is bogus but tolerated by libjpeg, and each
  // repetition costs a pass over the coefficients.
  const std::vector<uint8_t> valid =
      WriteJpegWithLibjpeg(ImageSamples(MakePlasma(64, 64)), {.progressive = true});
  const std::vector<uint8_t> few = RepeatedLastScan(valid, 10);
  CxImage img;
  EXPECT_TRUE(img.Decode(few.data(), few.size(), kFormatJpeg)) << img.GetLastError();
  // Ten repetitions must still load and 1200 must not, so the decoder's limit may lie anywhere
  // between the two.
  const std::vector<uint8_t> many = RepeatedLastScan(valid, 1200);
  EXPECT_TRUE(DecodeFailsCleanly(many, kFormatJpeg));
  // Decoded once more to read the message: it must name the scans, which tells this refusal from
  // any other failure.
  EXPECT_FALSE(img.Decode(many.data(), many.size(), kFormatJpeg));
  EXPECT_NE(img.GetLastError().find("scans"), std::string::npos) << img.GetLastError();
}

// Damages four kinds of file, with restart markers, progressive scans, four channels and one
// channel, so that the flipped bits reach more than one way of decoding.
TEST(JpegDecode, SurvivesBitFlips) {
  DecodeSurvivesBitFlips(WriteJpegWithLibjpeg(QuadrantSamples(3), {.restartRows = 1}), kFormatJpeg,
                         200, 11);
  DecodeSurvivesBitFlips(WriteJpegWithLibjpeg(QuadrantSamples(3), {.progressive = true}),
                         kFormatJpeg, 200, 12);
  DecodeSurvivesBitFlips(WriteJpegWithLibjpeg(QuadrantSamples(4), {.space = JCS_YCCK}), kFormatJpeg,
                         200, 13);
  DecodeSurvivesBitFlips(WriteJpegWithLibjpeg(QuadrantSamples(1), {.space = JCS_GRAYSCALE}),
                         kFormatJpeg, 200, 14);
}
