/*
 * Tests the TIFF decoder, probe, sniffer and encoder on files from three sources: libtiff called
 * directly, the encoder itself, and hand-built directories. For a fixture, RawSample computes the
 * stored samples, Packed and WriteFixture turn them into a file, and ExpectedColour works out from
 * the same formulas what the decoder must show, so no image files are needed. Encoded images are
 * decoded again and also opened with libtiff, which checks the tags apart from our own decoder.
 * The last part cuts or breaks files and expects a refusal or, for flipped bits, mere survival.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string>
#include <vector>

#include "bad_input.h"
#include "byte_fields.h"
#include "codecs/tiff_codec.h"
#include "handmade_files.h"
#include "image/cx_image.h"
#include "libtiff_files.h"
#include "test_images.h"

namespace {

// --- files as other programs write them: made with libtiff directly --------

constexpr uint32_t kWidth = 70;   // not a multiple of the tile width
constexpr uint32_t kHeight = 45;  // not a multiple of the strip or tile length
// 45 rows make strips of 16, 16 and 13 rows, so the last strip is a short one.
constexpr uint32_t kRowsPerStrip = 16;
constexpr uint32_t kTileWidth = 32;
constexpr uint32_t kTileLength = 16;

// One file to write and what decoding it must give. The table below fills the fields by position,
// so a new field belongs at the end, with a default, or the existing rows shift.
struct Fixture {
  const char* name;
  uint16_t photometric;
  uint16_t bits;
  uint16_t samples;  // an alpha sample included
  uint16_t alpha;    // EXTRASAMPLE_* of the last sample; 0: none
  uint16_t planar;
  uint16_t compression;
  bool tiled;
  // Depth after decoding, which can differ from the stored one: 2-bit samples come out at 4 bits,
  // 16-bit grey at 8, and RGB with alpha at 24, since the alpha is kept apart from the pixels.
  uint32_t wantBpp;
  // Palette entries after decoding: a 2-bit file has 4 even though its 4-bit image could hold 16,
  // and a 24-bit image has 0.
  uint32_t wantColours;
  int tolerance;  // largest colour error allowed (lossy compression, premultiplied alpha)
  bool bigEndian = false;
  uint16_t pages = 1;
  bool eightBitColourMap = false;  // colour map values 0..255, as some writers store them
};

constexpr uint16_t kContig = PLANARCONFIG_CONTIG;
constexpr uint16_t kPlanes = PLANARCONFIG_SEPARATE;
constexpr uint16_t kAssoc = EXTRASAMPLE_ASSOCALPHA;
constexpr uint16_t kUnassoc = EXTRASAMPLE_UNASSALPHA;

const Fixture kFixtures[] = {
    // name, photometric, bits, samples, alpha, planar, compression, tiled, bpp, colours, tolerance
    {"RgbNoneStrips", PHOTOMETRIC_RGB, 8, 3, 0, kContig, COMPRESSION_NONE, false, 24, 0, 0},
    {"RgbLzwStrips", PHOTOMETRIC_RGB, 8, 3, 0, kContig, COMPRESSION_LZW, false, 24, 0, 0},
    {"RgbPackBitsStrips", PHOTOMETRIC_RGB, 8, 3, 0, kContig, COMPRESSION_PACKBITS, false, 24, 0, 0},
    {"RgbAdobeDeflateStrips", PHOTOMETRIC_RGB, 8, 3, 0, kContig, COMPRESSION_ADOBE_DEFLATE, false,
     24, 0, 0},
    {"RgbDeflateTiles", PHOTOMETRIC_RGB, 8, 3, 0, kContig, COMPRESSION_DEFLATE, true, 24, 0, 0},
    {"RgbLzwTiles", PHOTOMETRIC_RGB, 8, 3, 0, kContig, COMPRESSION_LZW, true, 24, 0, 0},
    {"RgbNoneTiles", PHOTOMETRIC_RGB, 8, 3, 0, kContig, COMPRESSION_NONE, true, 24, 0, 0},
    {"YCbCrJpegStrips", PHOTOMETRIC_YCBCR, 8, 3, 0, kContig, COMPRESSION_JPEG, false, 24, 0, 10},
    {"YCbCrJpegTiles", PHOTOMETRIC_YCBCR, 8, 3, 0, kContig, COMPRESSION_JPEG, true, 24, 0, 10},
    {"RgbJpegStrips", PHOTOMETRIC_RGB, 8, 3, 0, kContig, COMPRESSION_JPEG, false, 24, 0, 10},
    {"Rgb16BigEndianLzw", PHOTOMETRIC_RGB, 16, 3, 0, kContig, COMPRESSION_LZW, false, 24, 0, 0,
     true},
    {"Rgb16PlanesTiles", PHOTOMETRIC_RGB, 16, 3, 0, kPlanes, COMPRESSION_NONE, true, 24, 0, 0},
    {"RgbPlanesStrips", PHOTOMETRIC_RGB, 8, 3, 0, kPlanes, COMPRESSION_LZW, false, 24, 0, 0},
    {"RgbaUnassociated", PHOTOMETRIC_RGB, 8, 4, kUnassoc, kContig, COMPRESSION_LZW, false, 24, 0,
     0},
    {"RgbaAssociated", PHOTOMETRIC_RGB, 8, 4, kAssoc, kContig, COMPRESSION_DEFLATE, false, 24, 0,
     1},
    {"RgbaPlanesTiles", PHOTOMETRIC_RGB, 8, 4, kUnassoc, kPlanes, COMPRESSION_PACKBITS, true, 24, 0,
     0},
    {"Rgba16", PHOTOMETRIC_RGB, 16, 4, kUnassoc, kContig, COMPRESSION_LZW, false, 24, 0, 0},
    {"Palette8Lzw", PHOTOMETRIC_PALETTE, 8, 1, 0, kContig, COMPRESSION_LZW, false, 8, 256, 0},
    {"Palette8Tiles", PHOTOMETRIC_PALETTE, 8, 1, 0, kContig, COMPRESSION_DEFLATE, true, 8, 256, 0},
    {"Palette4PackBits", PHOTOMETRIC_PALETTE, 4, 1, 0, kContig, COMPRESSION_PACKBITS, false, 4, 16,
     0},
    {"Palette2", PHOTOMETRIC_PALETTE, 2, 1, 0, kContig, COMPRESSION_NONE, false, 4, 4, 0},
    {"Palette1Tiles", PHOTOMETRIC_PALETTE, 1, 1, 0, kContig, COMPRESSION_LZW, true, 1, 2, 0},
    {"Palette8EightBitMap", PHOTOMETRIC_PALETTE, 8, 1, 0, kContig, COMPRESSION_NONE, false, 8, 256,
     0, false, 1, true},
    {"Grey8Deflate", PHOTOMETRIC_MINISBLACK, 8, 1, 0, kContig, COMPRESSION_ADOBE_DEFLATE, false, 8,
     256, 0},
    {"Grey8MinIsWhite", PHOTOMETRIC_MINISWHITE, 8, 1, 0, kContig, COMPRESSION_LZW, false, 8, 256,
     0},
    {"Grey16Lzw", PHOTOMETRIC_MINISBLACK, 16, 1, 0, kContig, COMPRESSION_LZW, false, 8, 256, 0,
     true},
    {"Grey16MinIsWhiteTiles", PHOTOMETRIC_MINISWHITE, 16, 1, 0, kContig, COMPRESSION_NONE, true, 8,
     256, 0},
    {"Grey4MinIsWhite", PHOTOMETRIC_MINISWHITE, 4, 1, 0, kContig, COMPRESSION_PACKBITS, false, 4,
     16, 0},
    {"Grey2", PHOTOMETRIC_MINISBLACK, 2, 1, 0, kContig, COMPRESSION_NONE, false, 4, 4, 0},
    {"Grey2MinIsWhiteTiles", PHOTOMETRIC_MINISWHITE, 2, 1, 0, kContig, COMPRESSION_LZW, true, 4, 4,
     0},
    {"GreyAlpha", PHOTOMETRIC_MINISBLACK, 8, 2, kUnassoc, kContig, COMPRESSION_LZW, false, 8, 256,
     0},
    {"BilevelMinIsWhiteG4", PHOTOMETRIC_MINISWHITE, 1, 1, 0, kContig, COMPRESSION_CCITTFAX4, false,
     1, 2, 0},
    {"BilevelMinIsBlack", PHOTOMETRIC_MINISBLACK, 1, 1, 0, kContig, COMPRESSION_NONE, false, 1, 2,
     0},
    {"BilevelMinIsWhiteTiles", PHOTOMETRIC_MINISWHITE, 1, 1, 0, kContig, COMPRESSION_PACKBITS, true,
     1, 2, 0},
    {"CmykLzw", PHOTOMETRIC_SEPARATED, 8, 4, 0, kContig, COMPRESSION_LZW, false, 24, 0, 1},
    {"TwoPages", PHOTOMETRIC_PALETTE, 8, 1, 0, kContig, COMPRESSION_LZW, false, 8, 256, 0, false,
     2},
};

bool IsAlphaSample(const Fixture& f, uint16_t s) { return f.alpha != 0 && s == f.samples - 1; }

// Straight alpha may take any value from 0 to 255, while associated alpha stays in 128..255. At x
// = 10, y = 4, v is 110, which gives 110 straight and 238 associated.
uint8_t AlphaAt(const Fixture& f, uint32_t x, uint32_t y) {
  const uint32_t v = x * 9 + y * 5;
  // Premultiplied colours lose precision at low alpha; keep it at 128 and up.
  return static_cast<uint8_t>(f.alpha == kAssoc ? 128 + v % 128 : v & 0xFF);
}

// A smooth pattern, so that JPEG stays close.
uint8_t Level(uint32_t x, uint32_t y, uint16_t s) {
  // With three samples the largest value is 69 * 2 + 44 + 60 = 242, so the mask cuts nothing off
  // and JPEG sees no jump. Only a fourth sample can wrap, and no JPEG fixture has one.
  return static_cast<uint8_t>((x * 2 + y + s * 30) & 0xFF);
}

// The multipliers 5, 11 and 37 are odd, so in each channel the 256 indexes give 256 different
// values modulo 256, and a wrong index shows as a wrong colour. RgbQuad is filled blue first:
// entry 0 has blue 99, green 255 and red 10.
RgbQuad MapColour(uint32_t i) {
  return RgbQuad{static_cast<uint8_t>(i * 5 + 99), static_cast<uint8_t>(255 - i * 11),
                 static_cast<uint8_t>(i * 37 + 10), 0};
}

// The stored value of sample s of pixel (x, y).
uint32_t RawSample(const Fixture& f, uint32_t x, uint32_t y, uint32_t s) {
  // An index into the colour map. At 8 bits it runs from 0 to 69 * 3 + 44 = 251; at fewer bits it
  // wraps and uses the whole map.
  if (f.photometric == PHOTOMETRIC_PALETTE) return (x * 3 + y) % (1u << f.bits);
  // At 1 bit the term 2 * y drops out, which leaves vertical stripes one pixel wide, so a bit
  // order mistake or a shifted row start shows up.
  if (f.bits < 8) return (x + 2 * y) % (1u << f.bits);
  uint32_t v = IsAlphaSample(f, s) ? AlphaAt(f, x, y) : Level(x, y, s);
  // Premultiplies with rounding, as associated alpha requires: level 100 at alpha 128 is stored as
  // (12800 + 127) / 255 = 50. Scaling back gives 99.6, hence the tolerance of 1 in that fixture.
  // The alpha sample itself stays as it is.
  if (f.alpha == kAssoc && !IsAlphaSample(f, s)) v = (v * AlphaAt(f, x, y) + 127) / 255;
  // A low byte unlike the high one catches a decoder reading the wrong byte,
  // and one that varies catches truncation where rounding is due.
  return f.bits == 16 ? v * 256 + ((x * 53 + y * 29 + s * 71) & 0xFF) : v;
}

// Sample s of pixel (x, y) at 8 bits: 16-bit samples rounded to the nearest.
uint8_t Sample8(const Fixture& f, uint32_t x, uint32_t y, uint16_t s) {
  // Gives the plain level even for associated alpha, where the file holds the premultiplied one:
  // the decoder is expected to undo the multiplication.
  if (f.bits != 16) return IsAlphaSample(f, s) ? AlphaAt(f, x, y) : Level(x, y, s);
  // Adding half the divisor rounds. A stored 2815 (high byte 10, low byte 255) gives 11, where
  // taking the high byte alone would give 10. The largest product, 65535 * 255, still fits in 32
  // bits.
  return static_cast<uint8_t>((RawSample(f, x, y, s) * 255 + 32767) / 65535);
}

// What the decoded image must show at (x, y).
RgbQuad ExpectedColour(const Fixture& f, uint32_t x, uint32_t y) {
  RgbQuad c;
  if (f.photometric == PHOTOMETRIC_PALETTE) {
    c = MapColour(RawSample(f, x, y, 0));
  } else if (f.photometric == PHOTOMETRIC_MINISBLACK || f.photometric == PHOTOMETRIC_MINISWHITE) {
    const uint32_t max = (1u << std::min<uint16_t>(f.bits, 8)) - 1;
    // Shallow greys are spread evenly over 0..255: a stored 1 becomes 1 * 255 / 3 = 85 at 2 bits
    // and 17 at 4 bits. 16-bit grey is rounded by Sample8 instead.
    uint32_t v = f.bits <= 8 ? RawSample(f, x, y, 0) * 255 / max : Sample8(f, x, y, 0);
    // Here a stored 0 means white, so 85 turns into 170. Inverting after the rounding gives the
    // same as before it, because 65535 is 255 * 257 and division by the odd 257 has no ties.
    if (f.photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
    c = RgbQuad{static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), 0};
  } else if (f.photometric == PHOTOMETRIC_SEPARATED) {
    // The light left after a colour ink and then after black, sample 3: ink 55 with black 155
    // leaves 200 * 100 / 255 = 78. The division truncates, and the fixture allows a decoder that
    // rounds otherwise one step.
    auto ink = [&](uint16_t s) {
      return static_cast<uint8_t>((255 - Level(x, y, s)) * (255 - Level(x, y, 3)) / 255);
    };
    // Cyan, sample 0, takes away red, magenta green and yellow blue; the order is reversed because
    // RgbQuad starts with blue.
    c = RgbQuad{ink(2), ink(1), ink(0), 0};
  } else {
    c = RgbQuad{Sample8(f, x, y, 2), Sample8(f, x, y, 1), Sample8(f, x, y, 0), 0};
  }
  // An image without alpha must report its pixels as opaque, so the alpha comparison can run for
  // these fixtures too.
  c.rgbReserved = f.alpha ? Sample8(f, x, y, static_cast<uint16_t>(f.samples - 1)) : 255;
  return c;
}

// Samples of count pixels from (x0, y) for one plane (all samples when
// contiguous), packed as TIFF stores them. Tiles past the image edge repeat
// the edge pixels, so JPEG sees no false edge there.
std::vector<uint8_t> Packed(const Fixture& f, uint16_t plane, uint32_t x0, uint32_t y,
                            uint32_t count) {
  const bool contiguous = f.planar == kContig;
  std::vector<uint32_t> values;
  // Contiguous samples are interleaved pixel by pixel; with separate planes the inner loop runs
  // once, for s equal to plane. In the last tile column x0 is 64: columns 64 to 69 are real, and
  // 70 to 95 repeat column 69.
  for (uint32_t x = x0; x < x0 + count; ++x)
    for (uint32_t s = contiguous ? 0u : plane; s < (contiguous ? f.samples : plane + 1u); ++s)
      values.push_back(RawSample(f, std::min(x, kWidth - 1), std::min(y, kHeight - 1), s));
  return PackSamples(values, f.bits, std::endian::native);  // libtiff swaps 16-bit samples
}

std::vector<uint8_t> WriteFixture(const Fixture& f) {
  LibtiffPage page{.width = kWidth,
                   .height = kHeight,
                   .photometric = f.photometric,
                   .samples = f.samples,
                   .bits = f.bits,
                   .compression = f.compression,
                   .planar = f.planar,
                   .extraSample = f.alpha,
                   .inkSet = f.photometric == PHOTOMETRIC_SEPARATED,
                   .jpegQuality = 90,
                   .rowsPerStrip = kRowsPerStrip,
                   .tileWidth = f.tiled ? kTileWidth : 0,
                   .tileLength = f.tiled ? kTileLength : 0,
                   .pixels = [&f](uint16_t plane, uint32_t x0, uint32_t y, uint32_t count) {
                     // The callback refers to f instead of copying it, so page must not be used
                     // after the fixture is gone; here it is used up before the function returns.
                     return Packed(f, plane, x0, y, count);
                   }};
  if (f.photometric == PHOTOMETRIC_PALETTE) {
    // TIFF colour maps hold 16-bit values, and 257 stretches 0..255 over that whole range: 255 *
    // 257 = 65535. With a scale of 1 the red of entry 0 is stored as 10 instead of 2570, and the
    // decoder must notice that the map is an 8-bit one.
    const uint16_t scale = f.eightBitColourMap ? 1 : 257;
    // The map needs one entry per possible sample value, 16 at 4 bits, whether or not the pixels
    // use them.
    for (uint32_t i = 0; i < (1u << f.bits); ++i) {
      page.red.push_back(static_cast<uint16_t>(MapColour(i).rgbRed * scale));
      page.green.push_back(static_cast<uint16_t>(MapColour(i).rgbGreen * scale));
      page.blue.push_back(static_cast<uint16_t>(MapColour(i).rgbBlue * scale));
    }
  }
  std::string errors;
  std::vector<uint8_t> bytes =
      WriteTiffWithLibtiff(std::vector<LibtiffPage>(f.pages, page), f.bigEndian, &errors);
  EXPECT_EQ(errors, "") << f.name;
  return bytes;
}

// Looks a fixture up for the tests that reuse its file. A misspelt name fails the test but still
// returns a valid reference, to the first fixture, so the caller can go on.
const Fixture& FindFixture(const std::string& name) {
  for (const Fixture& f : kFixtures)
    if (name == f.name) return f;
  ADD_FAILURE() << "no fixture " << name;
  return kFixtures[0];
}

class TiffFixtureTest : public ::testing::TestWithParam<Fixture> {};

// Decodes the fixture and compares size, depth, palette size, page count and pixels with the
// values computed from it, then asks ProbeTiff about the same bytes. Header and image must agree,
// also where the decoded depth differs from the stored one.
TEST_P(TiffFixtureTest, DecodesAsWritten) {
  const Fixture& f = GetParam();
  const std::vector<uint8_t> bytes = WriteFixture(f);
  ASSERT_FALSE(bytes.empty());
  CxImage img;
  ASSERT_TRUE(img.Decode(bytes.data(), bytes.size(), kFormatTiff)) << img.GetLastError();
  EXPECT_EQ(img.GetType(), kFormatTiff);
  EXPECT_EQ(img.GetWidth(), kWidth);
  EXPECT_EQ(img.GetHeight(), kHeight);
  EXPECT_EQ(img.GetBpp(), f.wantBpp);
  EXPECT_EQ(img.GetNumColors(), f.wantColours);
  EXPECT_EQ(img.GetNumFrames(), f.pages);
  EXPECT_EQ(img.AlphaIsValid(), f.alpha != 0);

  // Errors are gathered over the 70 x 45 pixels and judged once, so a broken decoder gives one
  // message instead of up to 3150.
  int worstColour = 0, alphaErrors = 0;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const RgbQuad got = img.GetPixelColor(x, y), want = ExpectedColour(f, x, y);
      worstColour =
          std::max({worstColour, std::abs(got.rgbRed - want.rgbRed),
                    std::abs(got.rgbGreen - want.rgbGreen), std::abs(got.rgbBlue - want.rgbBlue)});
      // Alpha has to match exactly even where colours have a tolerance, as it is neither
      // premultiplied nor, in these fixtures, stored with a lossy compression.
      alphaErrors += got.rgbReserved != want.rgbReserved;
    }
  EXPECT_LE(worstColour, f.tolerance);
  EXPECT_EQ(alphaErrors, 0);

  // The probe tells the same without decoding pixels.
  CxMemFile in(bytes.data(), bytes.size());
  ImageHeader header;
  ASSERT_TRUE(ProbeTiff(in, header));
  EXPECT_EQ(header.type, kFormatTiff);
  EXPECT_EQ(header.width, kWidth);
  EXPECT_EQ(header.height, kHeight);
  EXPECT_EQ(header.bpp, f.wantBpp);
  EXPECT_EQ(header.numFrames, f.pages);
}

// The fixture's name becomes the last part of the test's name, so names must be unique and consist
// of letters and digits, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(OtherWriters, TiffFixtureTest, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& p) { return p.param.name; });

TEST(TiffCodec, SniffsBothByteOrdersAndBigTiff) {
  struct Case {
    std::vector<uint8_t> head;
    bool tiff;
  };
  // Four bytes decide: the byte order mark, then 42, or 43 for BigTIFF, in that order. After II
  // the bytes 0, 42 read as 10752 and must be refused, although they would be right after MM.
  // Three bytes are too few even when they start well.
  const Case cases[] = {{{'I', 'I', 42, 0, 8, 0, 0, 0}, true},
                        {{'M', 'M', 0, 42, 0, 0, 0, 8}, true},
                        {{'I', 'I', 43, 0}, true},
                        {{'M', 'M', 0, 43}, true},
                        {{'I', 'I', 0, 42}, false},
                        {{'M', 'M', 42, 0}, false},
                        {{'I', 'M', 42, 0}, false},
                        {{'I', 'I', 42}, false},
                        {{}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(SniffTiff(c.head.data(), c.head.size()), c.tiff) << c.head.size() << " bytes";
}

// --- our own output ------------------------------------------------------

struct SavedTags {
  // These zeros stay when the file cannot be opened. The round-trip cases expect no zero for any
  // tag they compare, so their checks then fail as well.
  uint16_t compression = 0, photometric = 0, samples = 0, bits = 0, predictor = 0;
  uint32_t rowsPerStrip = 0;
  uint64_t rowBytes = 0;
};

// Reads the tags back through libtiff, so that a mistake the encoder and our decoder share cannot
// hide. An absent tag yields its TIFF default, for example PREDICTOR_NONE.
SavedTags ReadTags(const std::vector<uint8_t>& bytes) {
  SavedTags t;
  LibtiffMemoryFile file(bytes);
  TIFF* tif = file.Open("r");
  EXPECT_EQ(file.Errors(), "");
  if (!tif) return t;
  // TIFFGetFieldDefaulted takes untyped variable arguments and writes through the pointer, so each
  // variable must have the width libtiff uses for the tag: 16 bits for these, 32 for rows per
  // strip.
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &t.compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &t.photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &t.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &t.predictor);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &t.rowsPerStrip);
  t.rowBytes = static_cast<uint64_t>(TIFFScanlineSize64(tif));
  TIFFClose(tif);
  return t;
}

// Takes the image by value, so the caller's stays without alpha. The values wrap past 255: at 83 x
// 61 the sum reaches 754, so the alpha runs through its range several times.
CxImage WithAlpha(CxImage img) {
  img.AlphaCreate();
  for (uint32_t y = 0; y < img.GetHeight(); ++y)
    for (uint32_t x = 0; x < img.GetWidth(); ++x)
      img.AlphaScanLine(y)[x] = static_cast<uint8_t>(x * 7 + y * 3);
  return img;
}

// Encodes each kind of image, decodes it again and compares pixels, palette and alpha, then checks
// the tags to see that the file took the expected form and not just one that happens to decode.
TEST(TiffCodec, RoundTripsPixelExactAsLzw) {
  struct Case {
    const char* name;
    CxImage image;
    uint32_t wantBpp;
    uint16_t photometric, samples, bits, predictor;
  };
  // 83 columns end inside a byte at 4 bits (41.5 bytes) and at 1 bit (10 bytes and 3 bits), so the
  // padding of rows is tested too. The horizontal predictor is expected for tones, where
  // neighbours are close, but not for palette indexes.
  const Case cases[] = {
      {"rgb", MakePlasma(83, 61), 24, PHOTOMETRIC_RGB, 3, 8, PREDICTOR_HORIZONTAL},
      {"rgba", WithAlpha(MakePlasma(83, 61)), 24, PHOTOMETRIC_RGB, 4, 8, PREDICTOR_HORIZONTAL},
      {"palette 8", MakePaletteImage(83, 61, 8), 8, PHOTOMETRIC_PALETTE, 1, 8, PREDICTOR_NONE},
      {"palette 8 of 200", MakePaletteImage(83, 61, 8, 2, 200), 8, PHOTOMETRIC_PALETTE, 1, 8,
       PREDICTOR_NONE},
      {"palette 4", MakePaletteImage(83, 61, 4), 4, PHOTOMETRIC_PALETTE, 1, 4, PREDICTOR_NONE},
      {"palette 4 of 5", MakePaletteImage(83, 61, 4, 3, 5), 4, PHOTOMETRIC_PALETTE, 1, 4,
       PREDICTOR_NONE},
      {"palette 1", MakePaletteImage(83, 61, 1), 1, PHOTOMETRIC_PALETTE, 1, 1, PREDICTOR_NONE},
      {"grey", MakeGreyImage(83, 61), 8, PHOTOMETRIC_MINISBLACK, 1, 8, PREDICTOR_HORIZONTAL},
      {"grey with alpha", WithAlpha(MakeGreyImage(83, 61)), 8, PHOTOMETRIC_MINISBLACK, 2, 8,
       PREDICTOR_HORIZONTAL},
      // A colour map holds no alpha: such an image is saved as RGBA.
      {"palette with alpha", WithAlpha(MakePaletteImage(83, 61, 8)), 24, PHOTOMETRIC_RGB, 4, 8,
       PREDICTOR_HORIZONTAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = EncodeToBytes(c.image, kFormatTiff);
    ASSERT_FALSE(bytes.empty());
    CxImage back;
    ASSERT_TRUE(back.Decode(bytes.data(), bytes.size(), kFormatTiff)) << back.GetLastError();
    std::string why;
    EXPECT_TRUE(SamePixels(c.image, back, &why)) << why;
    EXPECT_EQ(back.GetBpp(), c.wantBpp);
    EXPECT_EQ(back.AlphaIsValid(), c.image.AlphaIsValid());
    // Palettes are comparable only if the depth survived; the palette image with alpha comes back
    // at 24 bits. The counts are asserted first, so the loop asks neither image for an entry it
    // lacks.
    if (c.wantBpp == c.image.GetBpp()) {
      ASSERT_EQ(back.GetNumColors(), c.image.GetNumColors());
      for (uint32_t i = 0; i < back.GetNumColors(); ++i)
        EXPECT_EQ(back.GetPaletteColor(i), c.image.GetPaletteColor(i)) << "entry " << i;
    }
    const SavedTags tags = ReadTags(bytes);
    EXPECT_EQ(tags.compression, COMPRESSION_LZW);
    EXPECT_EQ(tags.photometric, c.photometric);
    EXPECT_EQ(tags.samples, c.samples);
    EXPECT_EQ(tags.bits, c.bits);
    EXPECT_EQ(tags.predictor, c.predictor);
  }
}

TEST(TiffCodec, WritesStripsOfAbout64KiB) {
  const CxImage img = MakePlasma(1000, 300);
  const SavedTags tags = ReadTags(EncodeToBytes(img, kFormatTiff));
  ASSERT_EQ(tags.rowBytes, 3000u);
  // The two bounds together admit just 21 rows: 63000 bytes. 22 rows would take 66000, over the
  // limit, and 20 rows 60000, below the lower bound of 62536.
  EXPECT_LE(tags.rowsPerStrip * tags.rowBytes, 65536u);
  EXPECT_GT(tags.rowsPerStrip * tags.rowBytes, 65536u - 3000u);
}

TEST(TiffCodec, KeepsTheColourProfile) {
  CxImage img = MakePlasma(20, 10);
  std::vector<uint8_t> profile(300);
  for (size_t i = 0; i < profile.size(); ++i) profile[i] = static_cast<uint8_t>(i * 13);
  std::copy_n("RGB ", 4, profile.begin() + 16);  // the colour space the header declares
  img.SetIccProfile(profile);
  const CxImage back = RoundTrip(img, kFormatTiff);
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(back.GetIccProfile(), profile);
  // An image without a profile must come back without one, so the encoder may not add a default.
  EXPECT_TRUE(RoundTrip(MakePlasma(20, 10), kFormatTiff).GetIccProfile().empty());
}

// Offsets in a TIFF count from its own first byte. Starting at byte 13 of the stream shows whether
// both encoder and decoder add that start, since offsets taken from the beginning of the stream
// would land 13 bytes early.
TEST(TiffCodec, ReadsAndWritesInsideALargerStream) {
  const CxImage img = MakePaletteImage(31, 17, 4);
  CxMemFile out;
  const uint8_t prefix[13] = {1, 2, 3};
  ASSERT_EQ(out.Write(prefix, 1, sizeof prefix), sizeof prefix);
  ASSERT_TRUE(img.Encode(out, kFormatTiff));
  const std::vector<uint8_t> bytes = out.TakeBuffer();

  CxMemFile in(bytes.data(), bytes.size());
  // Without this seek the decoder would meet the prefix where it expects the byte order mark.
  ASSERT_TRUE(in.Seek(sizeof prefix, SEEK_SET));
  CxImage back;
  ASSERT_TRUE(back.Decode(in, kFormatTiff)) << back.GetLastError();
  std::string why;
  EXPECT_TRUE(SamePixels(img, back, &why)) << why;
}

// A stream that takes only its first `room` bytes.
class FullStream final : public CxFile {
 public:
  explicit FullStream(size_t room) : m_room(room) {}
  size_t Read(void* buffer, size_t size, size_t count) override {
    return m_mem.Read(buffer, size, count);
  }
  size_t Write(const void* buffer, size_t size, size_t count) override {
    // A write is taken whole or not at all. With room for 8 bytes and the position at 4, 4 bytes
    // pass and 5 are refused. The position counts, not the size, so going back to patch earlier
    // bytes still works when the stream is full.
    if (static_cast<size_t>(m_mem.Tell()) + size * count > m_room) return 0;
    return m_mem.Write(buffer, size, count);
  }
  bool Seek(int64_t offset, int origin) override { return m_mem.Seek(offset, origin); }
  int64_t Tell() override { return m_mem.Tell(); }
  int64_t Size() override { return m_mem.Size(); }
  bool Flush() override { return true; }
  bool Eof() override { return m_mem.Eof(); }
  // Stays false even after a refused write, so the encoder has to notice the short count that
  // Write returned.
  bool Error() override { return false; }

 private:
  CxMemFile m_mem;
  size_t m_room;
};

TEST(TiffCodec, EncodeReportsFailure) {
  const CxImage img = MakePlasma(64, 64);
  const size_t full = EncodeToBytes(img, kFormatTiff).size();
  ASSERT_GT(full, 0u);
  // The stream fails at the first byte, after 8 bytes (the length of a classic TIFF header),
  // halfway, and one byte short of the full size, so that early and late write errors must both
  // reach the caller.
  for (size_t room : {size_t{0}, size_t{8}, full / 2, full - 1}) {
    FullStream stream(room);
    EXPECT_FALSE(img.Encode(stream, kFormatTiff)) << room << " of " << full;
  }
  CxMemFile mem;
  // This stream would take the bytes; it is the image without pixels that must be refused.
  EXPECT_FALSE(EncodeTiff(mem, CxImage()));
}

// --- bad input -----------------------------------------------------------

// A hand-made 8-bit grey TIFF (little-endian), to break one field at a time.
struct Handmade {
  // The defaults describe a sound file of 6 x 4 = 24 data bytes, so a case names only the fields
  // it spoils.
  uint32_t width = 6, height = 4;
  uint16_t samples = 1;
  uint32_t tileSize = 0;       // 0: one strip; else one square tile of this size
  uint32_t dataOffset = 0;     // 0: where the data is
  uint32_t dataCount = 0;      // 0: all pixels of the strip or tile
  uint32_t dataPresent = ~0u;  // bytes of data actually in the file
  int pages = 1;
  bool loop = false;  // the last directory points back to the first
};

std::vector<uint8_t> MakeHandmade(const Handmade& h) {
  const bool tiled = h.tileSize != 0;
  // The product is formed only if dataCount is 0. For the huge cases it would not fit in 32 bits
  // (65536 * 65536 wraps to 0), so they set dataCount to 24.
  const uint32_t count = h.dataCount
                             ? h.dataCount
                             : (tiled ? h.tileSize * h.tileSize : h.width * h.height) * h.samples;
  std::vector<uint8_t> out = GreyTiffDirectories({.width = h.width,
                                                  .height = h.height,
                                                  .samples = h.samples,
                                                  .tileSize = h.tileSize,
                                                  .dataOffset = h.dataOffset,
                                                  .dataCount = count,
                                                  .pages = h.pages,
                                                  .loop = h.loop});
  // The pixels follow the directories, one block however many pages there are. With dataPresent =
  // 10 the directory still announces 24 bytes but only 10 are added; the default ~0u is larger
  // than the count and cuts nothing.
  out.resize(out.size() + std::min(h.dataPresent, count), 0x5A);
  return out;
}

// Shows that the hand-made files decode while intact, as one strip, two pages or one tile. Without
// this, the refusals in the next test could come from the template and not from the spoilt field.
TEST(TiffCodec, HandmadeFilesDecode) {
  struct Case {
    int pages;
    uint32_t tileSize;
  };
  for (const Case c : {Case{1, 0}, Case{2, 0}, Case{1, 16}}) {
    Handmade h;
    h.pages = c.pages;
    h.tileSize = c.tileSize;
    const std::vector<uint8_t> bytes = MakeHandmade(h);
    CxImage img;
    ASSERT_TRUE(img.Decode(bytes.data(), bytes.size(), kFormatTiff)) << img.GetLastError();
    EXPECT_EQ(img.GetWidth(), 6u);
    EXPECT_EQ(img.GetNumFrames(), c.pages);
    // The bottom right pixel of the 6 x 4 image; in the tiled case the 16 x 16 tile reaches beyond
    // it on both sides.
    EXPECT_EQ(img.GetPixelIndex(5, 3), 0x5A);
  }
}

TEST(TiffCodec, BadInputFailsCleanly) {
  std::vector<NamedBytes> cases = TruncatedVariants(WriteFixture(FindFixture("RgbLzwStrips")), 8);
  for (NamedBytes& c : TruncatedVariants(WriteFixture(FindFixture("YCbCrJpegTiles")), 8))
    cases.emplace_back("jpeg tiles " + c.first, std::move(c.second));

  // Fields not named keep their sound defaults. The looping files have intact pixels in their
  // first page and must be refused all the same, as following the directories would not end.
  const struct {
    const char* name;
    Handmade file;
  } handmade[] = {
      {"strip offset past the end", {.dataOffset = 100000}},
      {"strip cut short", {.dataPresent = 10}},
      {"100000 x 100000 in a tiny file", {.width = 100000, .height = 100000, .dataCount = 24}},
      {"zero width", {.width = 0}},
      {"more sample data than memory allows",
       {.width = 10000, .height = 10000, .samples = 64, .dataCount = 24}},
      {"tile far larger than the image", {.tileSize = 65536, .dataCount = 24}},
      {"directory pointing to itself", {.loop = true}},
      {"two directories in a loop", {.pages = 2, .loop = true}},
  };
  for (const auto& h : handmade) cases.emplace_back(h.name, MakeHandmade(h.file));

  for (const NamedBytes& c : cases)
    EXPECT_TRUE(DecodeFailsCleanly(c.second, kFormatTiff)) << c.first;
}

// A flipped bit may hit a pixel and leave a file that still decodes, so these runs ask for
// survival and not for an error.
TEST(TiffCodec, BitFlipsNeverCrash) {
  // Chosen for their different ways through the decoder: LZW strips, JPEG tiles, packed 4-bit
  // indexes, big-endian 16-bit grey, fax, separate planes and CMYK.
  for (const char* name : {"RgbLzwStrips", "YCbCrJpegTiles", "Palette4PackBits", "Grey16Lzw",
                           "BilevelMinIsWhiteG4", "RgbaPlanesTiles", "CmykLzw"})
    DecodeSurvivesBitFlips(WriteFixture(FindFixture(name)), kFormatTiff, 200, 7);
  DecodeSurvivesBitFlips(EncodeToBytes(MakePlasma(40, 30), kFormatTiff), kFormatTiff, 200, 11);
}

}  // namespace
