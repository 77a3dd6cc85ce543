/*
 * Exercises the PNG codec against files written directly by libpng and against the codec's own
 * output. A PngFixture holds both the recipe for a file and the properties its decode must have;
 * Sample and PaletteColour compute the contents, so a test can recompute what any pixel should be
 * without keeping a copy. WritePngFile turns a fixture into bytes, and the tests decode those
 * bytes, comparing with the formula, with Qt's reader or with a second decode of a related file.
 * The damage tests start from the same valid bytes and patch them at chunk offsets, repairing
 * checksums where the fault has to get past the CRC check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "bad_input.h"
#include "byte_fields.h"
#include "codecs/png_codec.h"
#include "file_parts.h"
#include "image/cx_image.h"
#include "image/pixel_limit.h"
#include "libpng_files.h"
#include "pixel_limit_guard.h"
#include "qt_reference.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

constexpr uint32_t kW = 19, kH = 13;  // odd, so every interlace pass and packed byte edge is hit

// Ways a fixture file differs from the plain one.
enum FixtureFlags : unsigned {
  kInterlaced = 1,
  kTrnsColour = 2,  // tRNS on grey or RGB: the colour of pixel 0,0
  kAncillary = 4,   // gAMA and tEXt, which decoding ignores
  kNotForQt = 8,    // Qt 6.4 misreads 16-bit RGB with tRNS
};

// A file as other programs write it, and what decoding it must give.
struct PngFixture {
  const char* name;
  int colourType;
  int bitDepth;
  unsigned flags;
  // Zero for files without a palette. A palette fixture needs at least 1 here, because Sample
  // takes its values modulo this number.
  int paletteSize;
  std::vector<png_byte> paletteAlpha;  // tRNS of a palette file
  // This field and those below describe the decoded image, not the file: a 2-bit grey file expects
  // 4 bpp and a 16-bit one 8. Alpha and transIndex are separate outcomes, and -1 means no
  // transparent index.
  uint32_t bpp;
  uint32_t numColors;
  bool alpha;
  int32_t transIndex;
};

// A sample in the range of the file's depth (or palette).
uint32_t Sample(const PngFixture& f, uint32_t x, uint32_t y, int channel) {
  // The factors scatter the values over the full 16 bits, so low bytes vary as well as high ones.
  // Pixel 0,0 gives 0, 977 and 1954 for channels 0 to 2.
  if (f.bitDepth == 16)
    return (x * 2654435761u ^ y * 40503u ^ static_cast<uint32_t>(channel) * 977u) & 0xFFFF;
  // The range is the palette size rather than 1 << bitDepth, so no sample points past a short
  // palette: 11 entries at 4 bits give 0 to 10. At 8 bits, x=2, y=1 gives 6+5+2 = 13 in channel 0
  // and 20 in channel 1.
  const uint32_t range = f.colourType == PNG_COLOR_TYPE_PALETTE
                             ? static_cast<uint32_t>(f.paletteSize)
                             : 1u << f.bitDepth;
  return (x * 3 + y * 5 + static_cast<uint32_t>(channel) * 7 + x * y) % range;
}

// The casts wrap modulo 256: entry 1 is (48, 202, 98), and the red of entry 7 is 270 - 256 = 14.
// Since 37 is odd, red differs between any two entries below 256, so a mixed-up index shows as a
// wrong colour.
png_color PaletteColour(int i) {
  return png_color{static_cast<png_byte>(i * 37 + 11), static_cast<png_byte>(255 - i * 53),
                   static_cast<png_byte>(i * 91 + 7)};
}

// Writes the fixture with libpng directly.
std::vector<uint8_t> WritePngFile(const PngFixture& f, const std::vector<uint8_t>& icc = {}) {
  const int channels = PngChannels(f.colourType);
  LibpngFile file{.width = kW,
                  .height = kH,
                  .colourType = f.colourType,
                  .bitDepth = f.bitDepth,
                  .interlaced = (f.flags & kInterlaced) != 0,
                  .paletteAlpha = f.paletteAlpha,
                  .ancillary = (f.flags & kAncillary) != 0,
                  .icc = icc};
  // Rows are built top to bottom with the channels of a pixel side by side, then packed to the
  // file's depth. A 1-bit row of 19 samples ends inside its third byte.
  for (uint32_t y = 0; y < kH; ++y) {
    std::vector<uint32_t> samples;
    for (uint32_t x = 0; x < kW; ++x)
      for (int c = 0; c < channels; ++c) samples.push_back(Sample(f, x, y, c));
    file.rows.push_back(PackSamples(samples, static_cast<uint32_t>(f.bitDepth)));
  }
  for (int i = 0; i < f.paletteSize; ++i) file.palette.push_back(PaletteColour(i));
  if (f.flags & kTrnsColour) {
    // Both the grey and the RGB members are filled, and libpng uses the ones that suit the colour
    // type. The values are raw samples at the file's own depth, so pixel 0,0 matches the key
    // exactly.
    png_color_16 c{};
    c.gray = static_cast<png_uint_16>(Sample(f, 0, 0, 0));
    c.red = static_cast<png_uint_16>(Sample(f, 0, 0, 0));
    c.green = static_cast<png_uint_16>(Sample(f, 0, 0, 1));
    c.blue = static_cast<png_uint_16>(Sample(f, 0, 0, 2));
    file.keyColour = c;
  }
  return WritePngWithLibpng(file);
}

// The smallest profile libpng accepts: a header for an RGB display and no tags.
std::vector<uint8_t> MakeIccProfile(size_t extra = 0) {
  // 132 bytes are the 128-byte ICC header and a 4-byte tag count, which stays zero. The size field
  // written next has to include the extra bytes, since it must agree with the real length.
  std::vector<uint8_t> p(132 + extra, 0);
  StoreBe32(&p[0], static_cast<uint32_t>(p.size()));
  StoreBe32(&p[8], 0x02100000);
  std::memcpy(&p[12], "mntrRGB XYZ ", 12);
  std::memcpy(&p[36], "acsp", 4);
  // The three words are X, Y and Z in 16.16 fixed point, so 0x00010000 is a Y of 1.0.
  StoreBe32(&p[68], 0x0000F6D6);  // D50
  StoreBe32(&p[72], 0x00010000);
  StoreBe32(&p[76], 0x0000D32D);
  // The padding follows a changing pattern instead of zeros, so a profile that comes back cut or
  // shifted does not compare equal.
  for (size_t i = 132; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7);
  return p;
}

// The chunk inserted at offset `at`.
std::vector<uint8_t> InsertChunk(const std::vector<uint8_t>& png, size_t at, const char* type,
                                 const std::vector<uint8_t>& data) {
  std::vector<uint8_t> chunk;
  PutPngChunk(chunk, type, data);
  // Works on a copy, so the caller can still decode the unchanged file for comparison. The offset
  // has to fall between two chunks, for example at 33, just behind IHDR; elsewhere the insertion
  // would split a chunk.
  std::vector<uint8_t> out = png;
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), chunk.begin(), chunk.end());
  return out;
}

// Kept apart from the table because several tests use it as their plain valid file. The expected
// bpp is 24, not 32, because alpha is held in a plane of its own beside the colour.
const PngFixture kRgba8{"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 0, 0, {}, 24, 0, true, -1};

// Every colour type and depth, plain, interlaced and with tRNS.
const std::vector<PngFixture>& AllFixtures() {
  // The last two columns show how palette transparency is expected back. Entries past the end of
  // the tRNS list are opaque, so {255, 255, 0} clears just entry 2 and becomes transIndex 2. Two
  // clear entries, as in {0, 255, 0}, or a partial alpha such as 128 do not fit one index and need
  // the alpha plane. A list of nothing but 255 gives neither. The table is static, so it is built
  // on the first call and the returned reference stays valid.
  constexpr int G = PNG_COLOR_TYPE_GRAY, GA = PNG_COLOR_TYPE_GRAY_ALPHA, P = PNG_COLOR_TYPE_PALETTE,
                RGB = PNG_COLOR_TYPE_RGB, RGBA = PNG_COLOR_TYPE_RGB_ALPHA;
  // clang-format off
  static const std::vector<PngFixture> cases = {
      // name                         type  depth flags                    palette tRNS               bpp colours alpha trans
      {"grey 1",                      G,    1,    0,                       0,      {},                1,  2,      false, -1},
      {"grey 2",                      G,    2,    0,                       0,      {},                4,  4,      false, -1},
      {"grey 4",                      G,    4,    0,                       0,      {},                4,  16,     false, -1},
      {"grey 8",                      G,    8,    kAncillary,              0,      {},                8,  256,    false, -1},
      {"grey 16",                     G,    16,   0,                       0,      {},                8,  256,    false, -1},
      {"grey 1 interlaced",           G,    1,    kInterlaced,             0,      {},                1,  2,      false, -1},
      {"grey 2 interlaced",           G,    2,    kInterlaced,             0,      {},                4,  4,      false, -1},
      {"grey 4 with tRNS",            G,    4,    kTrnsColour,             0,      {},                4,  16,     true,  -1},
      {"grey 16 with tRNS",           G,    16,   kTrnsColour,             0,      {},                8,  256,    true,  -1},
      {"grey 1 with tRNS",            G,    1,    kTrnsColour,             0,      {},                1,  2,      true,  -1},
      {"grey 2 tRNS interlaced",      G,    2,    kTrnsColour|kInterlaced, 0,      {},                4,  4,      true,  -1},
      {"grey 8 with tRNS",            G,    8,    kTrnsColour,             0,      {},                8,  256,    true,  -1},
      {"grey 16 tRNS interlaced",     G,    16,   kTrnsColour|kInterlaced, 0,      {},                8,  256,    true,  -1},
      {"grey 4 interlaced",           G,    4,    kInterlaced,             0,      {},                4,  16,     false, -1},
      {"grey 8 interlaced",           G,    8,    kInterlaced,             0,      {},                8,  256,    false, -1},
      {"grey 16 interlaced",          G,    16,   kInterlaced,             0,      {},                8,  256,    false, -1},
      {"grey+alpha 16",               GA,   16,   0,                       0,      {},                8,  256,    true,  -1},
      {"grey+alpha 8",                GA,   8,    0,                       0,      {},                8,  256,    true,  -1},
      {"grey+alpha 16 interlaced",    GA,   16,   kInterlaced,             0,      {},                8,  256,    true,  -1},
      {"palette 1",                   P,    1,    0,                       2,      {},                1,  2,      false, -1},
      {"palette 2",                   P,    2,    0,                       3,      {},                4,  3,      false, -1},
      {"palette 2 interlaced",        P,    2,    kInterlaced,             4,      {},                4,  4,      false, -1},
      {"palette 4",                   P,    4,    0,                       11,     {},                4,  11,     false, -1},
      {"palette 1 interlaced",        P,    1,    kInterlaced,             2,      {},                1,  2,      false, -1},
      {"palette 4 interlaced",        P,    4,    kInterlaced,             16,     {},                4,  16,     false, -1},
      {"palette 8",                   P,    8,    kAncillary,              200,    {},                8,  200,    false, -1},
      {"palette one clear entry",     P,    4,    0,                       6,      {255, 255, 0},     4,  6,      false, 2},
      {"palette two clear entries",   P,    4,    0,                       6,      {0, 255, 0},       4,  6,      true,  -1},
      {"palette partial, interlaced", P,    8,    kInterlaced,             30,     {0, 128, 255, 40}, 8,  30,     true,  -1},
      {"palette opaque tRNS",         P,    8,    0,                       30,     {255, 255},        8,  30,     false, -1},
      {"RGB 8",                       RGB,  8,    kAncillary,              0,      {},                24, 0,      false, -1},
      {"RGB 16 interlaced",           RGB,  16,   kInterlaced,             0,      {},                24, 0,      false, -1},
      {"RGB 8 with tRNS",             RGB,  8,    kTrnsColour,             0,      {},                24, 0,      true,  -1},
      {"RGB 8 interlaced",            RGB,  8,    kInterlaced,             0,      {},                24, 0,      false, -1},
      {"RGB 8 tRNS interlaced",       RGB,  8,    kTrnsColour|kInterlaced, 0,      {},                24, 0,      true,  -1},
      {"RGB 16 with tRNS",            RGB,  16,   kTrnsColour | kNotForQt, 0,      {},                24, 0,      true,  -1},
      kRgba8,
      {"RGBA 8 interlaced",           RGBA, 8,    kInterlaced,             0,      {},                24, 0,      true,  -1},
      {"RGBA 16",                     RGBA, 16,   0,                       0,      {},                24, 0,      true,  -1},
      {"RGBA 16 interlaced",          RGBA, 16,   kInterlaced,             0,      {},                24, 0,      true,  -1},
  };
  // clang-format on
  return cases;
}

}  // namespace

// Checks each fixture in two independent ways: the stored indices against the formula that made
// the file, and the shown colours against Qt. The index check catches a wrong palette or grey
// mapping that happens to look right.
TEST(PngDecode, ReadsEveryColourTypeAndDepth) {
  constexpr int G = PNG_COLOR_TYPE_GRAY, P = PNG_COLOR_TYPE_PALETTE;
  for (const PngFixture& f : AllFixtures()) {
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> bytes = WritePngFile(f);
    const CxImage img = DecodeFromBytes(bytes, kFormatPng);
    ASSERT_TRUE(img.IsValid()) << img.GetLastError();
    EXPECT_EQ(img.GetType(), static_cast<uint32_t>(kFormatPng));
    EXPECT_EQ(img.GetWidth(), kW);
    EXPECT_EQ(img.GetHeight(), kH);
    EXPECT_EQ(img.GetBpp(), f.bpp);
    EXPECT_EQ(img.GetNumColors(), f.numColors);
    EXPECT_EQ(img.AlphaIsValid(), f.alpha);
    EXPECT_EQ(img.GetTransIndex(), f.transIndex);
    if (f.colourType == P) {
      EXPECT_EQ(img.GetPaletteColor(1).rgbRed, PaletteColour(1).red);
    }
    // For these files the index has to be the raw sample: a 2-bit grey 3 comes back as index 3,
    // not as a level of 255. Grey of 16 bits is left out because its samples do not fit an 8-bit
    // index.
    const bool indexed = f.colourType == P || (f.colourType == G && f.bitDepth <= 8);
    int wrongIndices = 0;
    // Mismatches are counted so that a broken decode reports one failure instead of up to 19 x 13
    // = 247. For files that are not indexed the loop does not run and the count stays 0.
    for (uint32_t y = 0; indexed && y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x)
        wrongIndices += img.GetPixelIndex(x, y) != Sample(f, x, y, 0);
    EXPECT_EQ(wrongIndices, 0);
    if (f.flags & kTrnsColour) {
      EXPECT_EQ(img.GetPixelColor(0, 0).rgbReserved, 0);
    }
    if (!(f.flags & kNotForQt)) {
      EXPECT_EQ(DifferenceFromQt(img, QtDecode(bytes, "PNG")), 0);
      continue;
    }
    // The colours are those of the file without tRNS; alpha clears exactly
    // the pixels whose 16-bit samples equal the tRNS colour.
    PngFixture opaque = f;
    // Sample does not look at the flags, so the second file has the same samples and differs just
    // in having no tRNS chunk.
    opaque.flags &= ~kTrnsColour;
    EXPECT_EQ(MaxColourDifference(img, DecodeFromBytes(WritePngFile(opaque), kFormatPng)), 0);
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x) {
        // The key is compared at 16 bits on purpose. Samples 0x1200 and 0x1201 could end up as the
        // same 8-bit value, yet only an exact match with the key may be clear; the decoder
        // therefore has to test the key before it reduces the depth.
        bool key = true;
        for (int c = 0; c < 3; ++c) key = key && Sample(f, x, y, c) == Sample(f, 0, 0, c);
        EXPECT_EQ(img.GetPixelColor(x, y).rgbReserved, key ? 0 : 255) << x << "," << y;
      }
  }
}

TEST(PngCodec, RoundTripsPixelExact) {
  // The image is taken by value and returned, so the changed copy can be built inside the case
  // table.
  auto withTransIndex = [](CxImage img, int32_t index) {
    img.SetTransIndex(index);
    return img;
  };
  // With perIndex, alpha depends on the index alone (index 10 gets 70 wherever it appears), which
  // a tRNS list can express. Random alpha gives pixels of one index different values, which no
  // palette file can hold, so that case expects 24 bits afterwards. The fixed seed keeps the run
  // repeatable.
  auto withAlpha = [](CxImage img, bool perIndex) {
    img.AlphaCreate();
    std::mt19937 rng(3);
    for (uint32_t y = 0; y < img.GetHeight(); ++y)
      for (uint32_t x = 0; x < img.GetWidth(); ++x)
        img.AlphaScanLine(y)[x] = perIndex ? static_cast<uint8_t>(img.GetPixelIndex(x, y) * 7)
                                           : static_cast<uint8_t>(rng());
    return img;
  };
  struct Case {
    const char* name;
    CxImage image;
    uint32_t bpp;  // after the round trip
  };
  // The width of 37 leaves the last byte of a 1-bit or 4-bit row partly used, so the packing at
  // the row's edge is tested too.
  const Case cases[] = {
      {"1-bit, 2 colours", MakePaletteImage(37, 11, 1), 1},
      {"1-bit, 1 colour", MakePaletteImage(37, 11, 1, 2, 1), 1},
      {"4-bit, 11 colours", MakePaletteImage(37, 11, 4, 3, 11), 4},
      {"8-bit, 256 colours", MakePaletteImage(37, 11, 8), 8},
      {"8-bit, 200 colours", MakePaletteImage(37, 11, 8, 4, 200), 8},
      {"8-bit grey", MakeGreyImage(37, 11), 8},
      {"4-bit with a transparent index", withTransIndex(MakePaletteImage(37, 11, 4), 3), 4},
      {"8-bit with an alpha per index", withAlpha(MakePaletteImage(37, 11, 8, 5, 40), true), 8},
      {"8-bit with mixed alpha per index", withAlpha(MakePaletteImage(37, 11, 8, 5, 40), false),
       24},
      {"24-bit", MakePlasma(37, 11), 24},
      {"24-bit with alpha", withAlpha(MakePlasma(37, 11), false), 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = EncodeToBytes(c.image, kFormatPng);
    const CxImage back = DecodeFromBytes(bytes, kFormatPng);
    ASSERT_TRUE(back.IsValid()) << back.GetLastError();
    std::string why;
    EXPECT_TRUE(SamePixels(c.image, back, &why)) << why;
    EXPECT_EQ(back.GetBpp(), c.bpp);
    EXPECT_EQ(back.AlphaIsValid(), c.image.AlphaIsValid());
    // The test is on the depth after the round trip, so the 8-bit image that had to become 24-bit
    // is not asked for its palette.
    if (c.bpp <= 8) {
      EXPECT_EQ(back.GetTransIndex(), c.image.GetTransIndex());
      // This stops the test on a mismatch because the memcmp below reads that many 4-byte entries
      // from both palettes.
      ASSERT_EQ(back.GetNumColors(), c.image.GetNumColors());
      EXPECT_EQ(std::memcmp(back.GetPalette(), c.image.GetPalette(), 4 * back.GetNumColors()), 0);
    }
    // Reading our file with Qt as well shows a mistake that the encoder and the decoder make alike
    // and that the round trip would hide.
    EXPECT_EQ(DifferenceFromQt(back, QtDecode(bytes, "PNG")), 0);
  }
}

TEST(PngEncode, TransparencyTakesTheSimplestForm) {
  // An alpha plane that only clears one palette entry comes back as that
  // entry being the transparent index.
  CxImage palette = MakePaletteImage(20, 10, 4);
  palette.AlphaCreate();
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 0; x < 20; ++x)
      palette.AlphaScanLine(y)[x] = palette.GetPixelIndex(x, y) == 5 ? 0 : 255;
  const CxImage back = RoundTrip(palette, kFormatPng);
  EXPECT_EQ(back.GetBpp(), 4u);
  EXPECT_EQ(back.GetTransIndex(), 5);
  EXPECT_FALSE(back.AlphaIsValid());

  // A 24-bit image's transparent colour becomes an alpha plane.
  const CxImage source = MakePaletteImage(20, 10, 4);
  // The colours come from a 4-bit image, so at most 16 of them cover the 200 pixels and the key
  // taken from one pixel is likely to occur elsewhere.
  CxImage colour;
  ASSERT_TRUE(colour.Create(20, 10, 24));
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 0; x < 20; ++x) colour.SetPixelColor(x, y, source.GetPixelColor(x, y));
  const RgbQuad key = colour.GetPixelColor(3, 4);
  // A 24-bit image has no palette entry for an index to name, so the pixels to clear are given by
  // their colour.
  colour.SetTransIndex(0);
  colour.SetTransColor(key);
  const CxImage keyed = RoundTrip(colour, kFormatPng);
  ASSERT_TRUE(keyed.AlphaIsValid());
  int cleared = 0;
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 0; x < 20; ++x) {
      const RgbQuad c = colour.GetPixelColor(x, y);
      const bool isKey =
          c.rgbRed == key.rgbRed && c.rgbGreen == key.rgbGreen && c.rgbBlue == key.rgbBlue;
      cleared += isKey;
      EXPECT_EQ(keyed.GetPixelColor(x, y).rgbReserved, isKey ? 0 : 255) << x << "," << y;
    }
  // Makes sure the key matched more than the pixel it was taken from; otherwise the loop would not
  // show that every pixel of that colour is cleared.
  EXPECT_GT(cleared, 1);
}

TEST(PngCodec, KeepsTheIccProfile) {
  const std::vector<uint8_t> profile = MakeIccProfile(4000);
  // Read from a file another program wrote, and through our own output.
  CxImage fromFile = DecodeFromBytes(WritePngFile(kRgba8, profile), kFormatPng);
  ASSERT_TRUE(fromFile.IsValid());
  EXPECT_EQ(fromFile.GetIccProfile(), profile);
  for (CxImage img : {MakePlasma(16, 8), MakePaletteImage(16, 8, 8)}) {
    // The order matters: the image is saved before a profile is attached, which shows that the
    // encoder does not invent one.
    EXPECT_TRUE(RoundTrip(img, kFormatPng).GetIccProfile().empty());
    img.SetIccProfile(profile);
    EXPECT_EQ(RoundTrip(img, kFormatPng).GetIccProfile(), profile);
    // A malformed profile is left out; the image is still saved.
    img.SetIccProfile({1, 2, 3, 4, 5});
    const CxImage back = RoundTrip(img, kFormatPng);
    ASSERT_TRUE(back.IsValid());
    EXPECT_TRUE(back.GetIccProfile().empty());
  }
}

TEST(PngDecode, ProfileClaimingAGigabyteIsDropped) {
  // A few compressed bytes whose header declares a 1 GiB profile.
  std::vector<uint8_t> header = MakeIccProfile();
  // The size field is big-endian, so 0x40 followed by three zeros claims 0x40000000 bytes, while
  // 132 bytes are really there.
  header[0] = 0x40, header[1] = header[2] = header[3] = 0;
  // compressBound gives the largest size the result can have, and compress then overwrites
  // packedSize with the real one. That is why the insertion below stops at packedSize and not at
  // the end of the buffer.
  uLongf packedSize = compressBound(header.size());
  std::vector<uint8_t> packed(packedSize);
  ASSERT_EQ(compress(packed.data(), &packedSize, header.data(), header.size()), Z_OK);
  // An iCCP chunk starts with the profile name, its terminating zero and the compression method,
  // where 0 means zlib. The compressed data follows directly.
  std::vector<uint8_t> data = {'b', 'i', 'g', 0, 0};
  data.insert(data.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
  const std::vector<uint8_t> valid = WritePngFile(kRgba8);
  // Offset 33 is 8 bytes of signature plus 25 of IHDR. The chunk has to stand before IDAT to count
  // as a profile at all.
  const std::vector<uint8_t> bytes = InsertChunk(valid, 33, "iCCP", data);
  // Guards the test itself: the file must stay tiny, so that the gigabyte exists only as a claim
  // in the header.
  ASSERT_LT(bytes.size(), valid.size() + 200);
  const CxImage img = DecodeFromBytes(bytes, kFormatPng);
  ASSERT_TRUE(img.IsValid()) << img.GetLastError();
  EXPECT_TRUE(img.GetIccProfile().empty());
  EXPECT_TRUE(SamePixels(img, DecodeFromBytes(valid, kFormatPng)));
}

TEST(PngCodec, SavesAndLoadsThroughFiles) {
  TempDir dir;
  CxImage img = MakePlasma(300, 200, 4);
  img.AlphaCreate();
  // Each row gets its own number as alpha, 0 to 199, so swapped or flipped rows would show up in
  // the comparison.
  for (uint32_t y = 0; y < 200; ++y) std::memset(img.AlphaScanLine(y), static_cast<int>(y), 300);
  ASSERT_TRUE(img.Save(dir.File("a.png"), kFormatPng));
  CxImage back;
  // Load is given 0 rather than kFormatPng, and must still report PNG as the type.
  ASSERT_TRUE(back.Load(dir.File("a.png"), 0)) << back.GetLastError();
  EXPECT_EQ(back.GetType(), static_cast<uint32_t>(kFormatPng));
  EXPECT_TRUE(SamePixels(img, back));
}

TEST(PngCodec, ProbeReadsOnlyTheHeader) {
  struct Case {
    PngFixture fixture;
    uint32_t bpp;
  };
  const Case cases[] = {
      {{"grey 2", PNG_COLOR_TYPE_GRAY, 2, 0, 0, {}, 4, 4, false, -1}, 4},
      {{"grey 16", PNG_COLOR_TYPE_GRAY, 16, 0, 0, {}, 8, 256, false, -1}, 8},
      {{"palette 8", PNG_COLOR_TYPE_PALETTE, 8, 0, 9, {}, 8, 9, false, -1}, 8},
      {{"grey+alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 0, 0, {}, 8, 256, true, -1}, 8},
      {kRgba8, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture.name);
    std::vector<uint8_t> bytes = WritePngFile(c.fixture);
    // With the file ending here, a probe that went on to look for PLTE or IDAT would run out of
    // data, the palette case included.
    bytes.resize(33);  // signature and IHDR
    CxMemFile in(bytes.data(), bytes.size());
    ImageHeader header;
    ASSERT_TRUE(ProbePng(in, header));
    EXPECT_EQ(header.width, kW);
    EXPECT_EQ(header.height, kH);
    EXPECT_EQ(header.bpp, c.bpp);
    EXPECT_EQ(header.numFrames, 1);
    // Height starts at 8 (signature) + 8 (length and type) + 4 (width) = 20, high byte first.
    // Flipping its lowest bit turns 13 into 16777229, a value that could pass as a height, so it
    // is the checksum that has to reject it.
    bytes[20] ^= 1;  // height, now without a matching CRC
    CxMemFile damaged(bytes.data(), bytes.size());
    EXPECT_FALSE(ProbePng(damaged, header));
  }
}

TEST(PngCodec, SniffsTheSignature) {
  const std::vector<uint8_t> png = WritePngFile(kRgba8);
  EXPECT_TRUE(SniffPng(png.data(), 8));
  // One byte short of the full signature must not match, even though the seven bytes present are
  // right.
  EXPECT_FALSE(SniffPng(png.data(), 7));
  std::vector<uint8_t> other(png.begin(), png.begin() + 8);
  // Byte 4 of the signature is a carriage return, there so that a change of line endings can be
  // noticed.
  other[4] = '\n';  // a signature mangled by text-mode transfer
  EXPECT_FALSE(SniffPng(other.data(), other.size()));
}

TEST(PngDecode, BadInputsFailCleanly) {
  const std::vector<uint8_t> rgba = WritePngFile(kRgba8);
  const PngFixture interlacedPalette{
      "palette", PNG_COLOR_TYPE_PALETTE, 8, kInterlaced, 30, {0, 128}, 8, 30, true, -1};
  const std::vector<uint8_t> palette = WritePngFile(interlacedPalette);
  std::vector<NamedBytes> inputs = TruncatedVariants(rgba, 33);
  // The prefix keeps these names apart from those of the RGBA variants in a failure message. The
  // strings and buffers come from a temporary list, so the bytes can be moved.
  for (NamedBytes& v : TruncatedVariants(palette, 33))
    inputs.emplace_back("palette " + v.first, std::move(v.second));

  const size_t idat = FindPngChunk(rgba, "IDAT");
  // Overwrites bytes in a copy of the RGBA file. With fixCrc, the checksum of the chunk that was
  // hit is recomputed: IHDR at offset 8 for positions before IDAT, otherwise IDAT. Without the
  // repair the file would be refused for its CRC, and the field under test would not be reached.
  auto changed = [&](size_t at, std::vector<uint8_t> bytes, bool fixCrc) {
    std::vector<uint8_t> out = rgba;
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    if (fixCrc) FixPngCrc(out, at < idat ? 8 : idat);
    return out;
  };
  const std::vector<uint8_t> huge =
      changed(16, {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0}, true);  // 100000 x 100000
  inputs.emplace_back("IHDR 100000 x 100000", huge);
  // The file holds 13 rows but now promises 20, so the image data ends before the picture is
  // complete.
  inputs.emplace_back("IHDR taller than the data", changed(20, {0, 0, 0, 20}, true));
  inputs.emplace_back("IHDR width 0", changed(16, {0, 0, 0, 0}, true));
  inputs.emplace_back("IHDR bit depth 3", changed(24, {3}, true));
  inputs.emplace_back("IHDR colour type 5", changed(25, {5}, true));
  inputs.emplace_back("IHDR interlace method 2", changed(28, {2}, true));
  inputs.emplace_back("IHDR says palette, no PLTE", changed(25, {3}, true));
  inputs.emplace_back("IHDR CRC wrong", changed(29, {0, 0, 0, 0}, false));
  inputs.emplace_back("IDAT CRC wrong", changed(idat + 20, {0x55}, false));
  // PLTE is a critical chunk, so a wrong checksum has to fail the decode, unlike the ancillary
  // chunks tested further down. Offset 9 is the second data byte, the green of entry 0, which goes
  // from 255 to 191.
  std::vector<uint8_t> plte = palette;
  plte[FindPngChunk(plte, "PLTE") + 9] ^= 0x40;
  inputs.emplace_back("PLTE CRC wrong", plte);
  // The checksum is made right so that the failure has to come from the decompressor, which finds
  // no zlib header in these bytes.
  inputs.emplace_back("IDAT not zlib", changed(idat + 8, {0xFF, 0xFF, 0xFF, 0xFF}, true));
  // IEND carries no data, so it is 12 bytes long: length, type and checksum.
  std::vector<uint8_t> noEnd(rgba.begin(), rgba.end() - 12);
  inputs.emplace_back("no IEND", noEnd);
  for (const NamedBytes& in : inputs)
    EXPECT_TRUE(DecodeFailsCleanly(in.second, kFormatPng)) << in.first;

  // The size check is ours, before anything is allocated.
  CxImage img;
  EXPECT_FALSE(img.Decode(huge.data(), huge.size(), kFormatPng));
  EXPECT_NE(img.GetLastError().find("size"), std::string::npos) << img.GetLastError();
  {
    // The limit is 246 pixels and the picture has 247, so it is refused by the smallest possible
    // margin. The guard ends with this block, before the last decode has to accept the same file.
    const PixelLimitGuard limit(kW * kH - 1);
    EXPECT_TRUE(DecodeFailsCleanly(rgba, kFormatPng));
  }
  // Uses the image object whose decode failed above, so a failure must not leave it unable to load
  // a good file.
  EXPECT_TRUE(img.Decode(rgba.data(), rgba.size(), kFormatPng));
}

// A damaged ancillary chunk (bad checksum, or contents that make no sense)
// is skipped and the picture decodes as without it: a damaged profile is
// dropped, a damaged tRNS leaves the picture opaque.
TEST(PngDecode, SkipsDamagedAncillaryChunks) {
  const PngFixture withText{"RGB 8", PNG_COLOR_TYPE_RGB, 8, kAncillary, 0, {}, 24, 0, false, -1};
  const std::vector<uint8_t> text = WritePngFile(withText);
  const std::vector<uint8_t> profiled = WritePngFile(kRgba8, MakeIccProfile(200));
  const PngFixture opaque{"palette", PNG_COLOR_TYPE_PALETTE, 8, 0, 30, {}, 8, 30, false, -1};
  PngFixture clear = opaque;
  clear.paletteAlpha = {0, 128, 255, 40};
  // A byte of the chunk's data flipped, its checksum left wrong or made right.
  auto damaged = [](std::vector<uint8_t> png, const char* type, size_t at, bool fixCrc) {
    const size_t chunk = FindPngChunk(png, type);
    EXPECT_NE(chunk, std::string::npos) << type;
    png[chunk + 8 + at] ^= 0x5A;
    if (fixCrc) FixPngCrc(png, chunk);
    return png;
  };
  const size_t idat = FindPngChunk(text, "IDAT");
  // The new chunk takes the place where IDAT began, so idat is now its own offset and idat + 9 is
  // its second data byte, 2 becoming 3. The lower-case first letter of the type marks it as
  // ancillary, which is what allows a reader to skip it.
  std::vector<uint8_t> privateChunk = InsertChunk(text, idat, "prVt", {1, 2, 3, 4});
  privateChunk[idat + 9] ^= 1;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> clean;  // the same file without the damaged chunk's effect
  } cases[] = {
      {"tEXt checksum wrong", damaged(text, "tEXt", 1, false), text},
      {"gAMA checksum wrong", damaged(text, "gAMA", 2, false), text},
      {"private chunk checksum wrong", privateChunk, text},
      {"iCCP checksum wrong", damaged(profiled, "iCCP", 20, false), WritePngFile(kRgba8)},
      {"iCCP data not zlib", damaged(profiled, "iCCP", 13, true), WritePngFile(kRgba8)},
      {"tRNS checksum wrong", damaged(WritePngFile(clear), "tRNS", 1, false), WritePngFile(opaque)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CxImage img = DecodeFromBytes(c.bytes, kFormatPng);
    ASSERT_TRUE(img.IsValid()) << img.GetLastError();
    // Qt reads the clean file, not the damaged one, so the comparison does not depend on how Qt
    // treats a bad chunk. Alpha and profile are compared with our own decode of that clean file.
    const CxImage want = DecodeFromBytes(c.clean, kFormatPng);
    EXPECT_EQ(DifferenceFromQt(img, QtDecode(c.clean, "PNG")), 0);
    EXPECT_EQ(img.AlphaIsValid(), want.AlphaIsValid());
    EXPECT_EQ(img.GetIccProfile(), want.GetIccProfile());
  }
}

TEST(PngDecode, SurvivesBitFlips) {
  const PngFixture fixtures[] = {
      {"RGBA interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, kInterlaced, 0, {}, 24, 0, true, -1},
      {"palette with alpha", PNG_COLOR_TYPE_PALETTE, 8, 0, 30, {0, 128}, 8, 30, true, -1},
      {"grey 2 interlaced", PNG_COLOR_TYPE_GRAY, 2, kInterlaced, 0, {}, 4, 4, false, -1},
      {"RGB 16 with tRNS", PNG_COLOR_TYPE_RGB, 16, kTrnsColour, 0, {}, 24, 0, true, -1},
      kRgba8,  // shrunk while decoding, below
  };
  // Every fixture takes two seeds, 20 and 21 for the first, so the flips differ between fixtures
  // but repeat from run to run.
  uint32_t seed = 20;
  for (const PngFixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> valid = WritePngFile(f);
    DecodeSurvivesBitFlips(valid, kFormatPng, 100, seed++);
    // CRCs catch nearly every flip; with them repaired the damage reaches
    // the header fields and the image data.
    std::mt19937 rng(seed++);
    for (int i = 0; i < 300; ++i) {
      std::vector<uint8_t> bad = valid;
      // Flips one to four bits per round. Offsets start at 8 to spare the signature, since damage
      // there would end the decode before it reached the parts under test.
      for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n)
        bad[8 + rng() % (bad.size() - 8)] ^= static_cast<uint8_t>(1u << (rng() % 8));
      FixPngCrcs(bad);
      CxImage img;
      img.SetDecodeMinSize(i % 2 ? 4 : 0, i % 2 ? 3 : 0);  // whole, or shrunk
      // Either result is acceptable for damaged data. What must hold is that success leaves a real
      // image with pixels, and failure leaves none.
      if (img.Decode(bad.data(), bad.size(), kFormatPng)) {
        EXPECT_GT(img.GetWidth(), 0u);
        EXPECT_NE(img.GetDIB(), nullptr);
      } else {
        EXPECT_FALSE(img.IsValid());
      }
    }
  }
}

// Shrink on load: a file of 8-bit samples without interlace or tRNS comes
// shrunk by the largest whole factor that keeps the size asked for, each
// pixel the mean of its block of the full decode; every other file comes
// whole, as without the request.
TEST(PngDecode, ShrinksWhileDecodingWhatItCan) {
  for (const PngFixture& f : AllFixtures()) {
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> bytes = WritePngFile(f);
    const CxImage full = DecodeFromBytes(bytes, kFormatPng);
    ASSERT_TRUE(full.IsValid());
    CxImage shrunk;
    shrunk.SetDecodeMinSize(6, 4);  // 19 x 13 by a factor of 3
    ASSERT_TRUE(shrunk.Decode(bytes.data(), bytes.size(), kFormatPng));
    // The original width has to be reported whether or not the file was shrunk.
    EXPECT_EQ(shrunk.GetOriginalWidth(), kW);
    // A palette file with any tRNS list counts as not shrinkable, even if the list is fully
    // opaque, as in the fixture with {255, 255}.
    const bool shrinks =
        f.bitDepth == 8 && !(f.flags & (kInterlaced | kTrnsColour)) && f.paletteAlpha.empty();
    if (!shrinks) {
      EXPECT_EQ(MaxColourDifference(shrunk, full), 0);
      continue;
    }
    // Partial blocks at the right and bottom edges count as pixels: 19 / 3 and 13 / 3 round up to
    // 7 and 5. A factor of 4 would give a width of 5, below the 6 asked for.
    ASSERT_EQ(shrunk.GetWidth(), 7u);
    ASSERT_EQ(shrunk.GetHeight(), 5u);
    // Holds for grey and palette files too, because the mean of several entries need not be an
    // entry itself.
    EXPECT_EQ(shrunk.GetBpp(), 24u);
    EXPECT_EQ(shrunk.AlphaIsValid(), f.alpha);
    int wrong = 0;
    for (uint32_t y = 0; y < 5; ++y)
      for (uint32_t x = 0; x < 7; ++x) {
        // Blocks are clipped to the picture: most average 9 pixels, those in the last column or
        // row 3, and the corner block just pixel 18,12. Dividing by a fixed 9 would darken the
        // edges.
        uint32_t sum[4] = {}, count = 0;
        for (uint32_t v = 3 * y; v < std::min(3 * y + 3, kH); ++v)
          for (uint32_t u = 3 * x; u < std::min(3 * x + 3, kW); ++u, ++count) {
            const RgbQuad c = full.GetPixelColor(u, v);
            sum[0] += c.rgbBlue, sum[1] += c.rgbGreen, sum[2] += c.rgbRed, sum[3] += c.rgbReserved;
          }
        const RgbQuad got = shrunk.GetPixelColor(x, y);
        // Adding half the count rounds to nearest: a sum of 40 over 9 pixels gives 44 / 9 = 4, and
        // 41 gives 45 / 9 = 5. Colour is averaged without weighting by alpha, and alpha is
        // averaged like a fourth channel.
        const uint8_t mean[4] = {static_cast<uint8_t>((sum[0] + count / 2) / count),
                                 static_cast<uint8_t>((sum[1] + count / 2) / count),
                                 static_cast<uint8_t>((sum[2] + count / 2) / count),
                                 static_cast<uint8_t>((sum[3] + count / 2) / count)};
        wrong += got.rgbBlue != mean[0] || got.rgbGreen != mean[1] || got.rgbRed != mean[2] ||
                 got.rgbReserved != mean[3];
      }
    EXPECT_EQ(wrong, 0);
  }
}

// A shrunk photo keeps its profile; a damaged one fails as it does whole.
TEST(PngDecode, ShrinkingKeepsTheProfileAndFailsLikeTheFullDecode) {
  const std::vector<uint8_t> profile = MakeIccProfile(3000);
  const std::vector<uint8_t> bytes = WritePngFile(kRgba8, profile);
  CxImage shrunk;
  shrunk.SetDecodeMinSize(2, 2);
  ASSERT_TRUE(shrunk.Decode(bytes.data(), bytes.size(), kFormatPng));
  EXPECT_LT(shrunk.GetWidth(), kW);
  EXPECT_EQ(shrunk.GetIccProfile(), profile);

  std::vector<uint8_t> photo = EncodeToBytes(MakePlasma(300, 200), kFormatPng);
  ASSERT_FALSE(photo.empty());
  // One case cuts the file to two thirds, the other changes a single byte in the middle. Each
  // works on a fresh copy, so the damage does not add up.
  for (const auto& damage : std::vector<std::function<void(std::vector<uint8_t>&)>>{
           [](std::vector<uint8_t>& b) { b.resize(b.size() * 2 / 3); },
           [](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 0x55; },
       }) {
    std::vector<uint8_t> bad = photo;
    damage(bad);
    CxImage whole, small;
    small.SetDecodeMinSize(32, 32);
    // Whether the decode succeeds is not fixed here, only that both ways agree. A decode that
    // shrinks row by row must not accept a file that the full decode refuses.
    EXPECT_EQ(small.Decode(bad.data(), bad.size(), kFormatPng),
              whole.Decode(bad.data(), bad.size(), kFormatPng));
    // Looks at the state of the objects besides the returned values, so a refused file must not
    // leave a small image behind that seems usable.
    EXPECT_FALSE(small.IsValid() && !whole.IsValid());
  }
}
