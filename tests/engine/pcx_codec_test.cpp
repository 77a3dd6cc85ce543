/*
 * Checks the PCX decoder, encoder, probe and sniffer against small files built by hand and
 * pictures the encoder writes. One table of fixtures, each pairing file bytes with the pixels they
 * stand for, feeds the decoding, probing and bit-flip tests, so a new layout added there is
 * covered by all three. Round trips look at header bytes as well as pixels. Malformed, truncated
 * and bit-flipped files then test how the decoder copes with bad input.
 */
#include "codecs/pcx_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bad_input.h"
#include "decoded_pixels.h"
#include "handmade_files.h"
#include "image/cx_image.h"
#include "test_images.h"

namespace {

std::vector<uint32_t> Greys(std::initializer_list<uint8_t> levels) {
  std::vector<uint32_t> out;
  for (uint8_t v : levels) out.push_back(Argb(v, v, v));
  return out;
}

// The expected values are, in order, width, height, bits per pixel, palette size, whether there is
// alpha, and the pixels row by row from the top.
struct Fixture {
  std::string name;
  Bytes bytes;
  DecodedPixels expected;
};

// clang-format off
std::vector<Fixture> Fixtures() {
  const std::vector<RgbQuad> p16 = DistinctPalette(16);
  const std::vector<RgbQuad> p256 = DistinctPalette(256);
  // A file of one bit and one plane is black and white even though its header holds p16. Its first
  // row is A5, then C0 from the run C1 C0: bits 10100101 and 11, ten pixels with six bits of
  // padding.
  const std::vector<RgbQuad> bw = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  std::vector<Fixture> f;

  // 0xC0 as a pixel byte must come as a run of one.
  f.push_back({"1 bit, black and white",
               MakePcx({.bits = 1, .xMax = 9, .yMax = 1, .bytesPerLine = 2, .headerPalette = p16,
                        .data = {0xA5, 0xC1, 0xC0, 0x0F, 0x40}}),
               {10, 2, 1, 2, false,
                PaletteColours(bw, {1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1})}});
  // The leftmost pixel is in the highest bits: 0x1B is 00 01 10 11, giving 0 1 2 3, and the top of
  // 0x80 gives 2.
  f.push_back({"2 bits, the header's first 4 colours",
               MakePcx({.bits = 2, .xMax = 4, .yMax = 0, .bytesPerLine = 2, .headerPalette = p16,
                        .data = {0x1B, 0x80}}),
               {5, 1, 4, 4, false, PaletteColours(p16, {0, 1, 2, 3, 2})}});
  // Planes hold the index bits, lowest first; a run crosses from plane 1 to 2.
  f.push_back({"1 bit x 4 planes, EGA",
               MakePcx({.version = 2, .bits = 1, .planes = 4, .xMax = 2, .yMax = 1,
                        .bytesPerLine = 2, .headerPalette = p16,
                        .data = {0x60, 0, 0x20, 0, 0x60, 0, 0x20, 0,  // 0 5 15
                                 0x40, 0, 0xC1, 0xC0, 0xC3, 0, 0xA0, 0}}),  // 10 3 8
               {3, 2, 4, 16, false, PaletteColours(p16, {0, 5, 15, 10, 3, 8})}});
  // The planes start with the bits 10, 01 and 11. The first pixel is 1 + 0 + 4 = 5, the second 0 +
  // 2 + 4 = 6. Three bits are delivered as 4 bits per pixel with 8 colours.
  f.push_back({"1 bit x 3 planes",
               MakePcx({.bits = 1, .planes = 3, .xMax = 1, .yMax = 0, .bytesPerLine = 2,
                        .headerPalette = p16,
                        .data = {0x80, 0, 0x40, 0, 0xC1, 0xC0, 0}}),
               {2, 1, 4, 8, false, PaletteColours(p16, {5, 6})}});
  // Both window edges are inclusive: the width is 12 - 10 + 1 = 3. The low half of 0x70 is
  // padding.
  f.push_back({"4 bits packed, window away from the origin",
               MakePcx({.bits = 4, .xMin = 10, .yMin = 5, .xMax = 12, .yMax = 5, .bytesPerLine = 2,
                        .headerPalette = p16, .data = {0x1F, 0x70}}),
               {3, 1, 4, 16, false, PaletteColours(p16, {1, 15, 7})}});
  // Odd width: the pad byte of each line is skipped; a run of zeros crosses
  // from the pad of line 1 into line 2.
  f.push_back({"8 bits with the palette at the end",
               MakePcx({.xMax = 2, .yMax = 2, .bytesPerLine = 4,
                        .data = {1, 2, 3, 0, 0xC3, 4, 0xC2, 0, 0xC1, 0xC8, 7, 0},
                        .tail = PcxEndPalette(p256)}),
               {3, 3, 8, 256, false, PaletteColours(p256, {1, 2, 3, 4, 4, 4, 0, 200, 7})}});
  // With encoding 0 the byte 0xC8 is the index 200 itself, not a run of eight.
  f.push_back({"8 bits uncompressed",
               MakePcx({.encoding = 0, .xMax = 2, .yMax = 0, .bytesPerLine = 4,
                        .data = {0xC8, 1, 2, 0},
                        .tail = PcxEndPalette(p256)}),
               {3, 1, 8, 256, false, PaletteColours(p256, {200, 1, 2})}});
  // With no palette at the end, each index is its own grey level, and the palette still has 256
  // entries.
  f.push_back({"8 bits without a palette, grey",
               MakePcx({.version = 3, .xMax = 1, .yMax = 0, .bytesPerLine = 2,
                        .data = {0x10, 0x20}}),
               {2, 1, 8, 256, false, Greys({0x10, 0x20})}});
  // Each line holds all its reds, then greens, then blues, four bytes apiece with one of padding.
  // In the second line C4 1 fills the green part, padding included, and C1 C9 is a single 201.
  f.push_back({"24 bits in 3 planes",
               MakePcx({.planes = 3, .xMax = 2, .yMax = 1, .bytesPerLine = 4,
                        .data = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0,   // red, green, blue
                                 0xC3, 0xFF, 0, 0xC4, 1, 0xC1, 0xC9, 0xC1, 0xCA, 0xC1, 0xCB, 0}}),
               {3, 2, 24, 0, false,
                {Argb(10, 40, 70), Argb(20, 50, 80), Argb(30, 60, 90), Argb(255, 1, 201),
                 Argb(255, 1, 202), Argb(255, 1, 203)}}});
  // The fourth plane becomes the alpha channel, so the depth stays 24 and the expected alpha flag
  // is true.
  f.push_back({"32 bits in 4 planes",
               MakePcx({.planes = 4, .xMax = 1, .yMax = 0, .bytesPerLine = 2,
                        .data = {1, 2, 3, 4, 5, 6, 0, 0x80}}),
               {2, 1, 24, 0, true, {Argb(1, 3, 5, 0), Argb(2, 4, 6, 0x80)}}});
  return f;
}

TEST(PcxCodec, DecodesFilesOtherProgramsWrite) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    const CxImage img = DecodeFromBytes(f.bytes);
    EXPECT_TRUE(IsDecodedAs(img, f.expected));
    EXPECT_EQ(img.GetType(), kFormatPcx);
  }
}

// Long runs, run-flag values and odd widths in one 8-bit picture.
CxImage RunsImage() {
  CxImage img;
  img.Create(131, 4, 8);
  img.SetPalette(DistinctPalette(256).data(), 256);
  // A run byte counts to 63 at most, so the 131 equal pixels of row 0 need several. Row 1 climbs
  // from 100 to 230 and passes 0xC0 at x = 92, from where each single pixel needs a run of one.
  // Rows 2 and 3 step through 0, 90, 180 and 14, as 270 wraps in a byte.
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 131; ++x)
      img.SetPixelIndex(x, y,
                        static_cast<uint8_t>(y == 0 ? 0xC5 : y == 1 ? x + 100 : (x / 40) * 90));
  return img;
}

TEST(PcxCodec, RoundTripKeepsPixels) {
  // Here bpp is the depth expected back, which differs from the picture's own for the 4-bit and
  // 1-bit sources.
  struct Case { const char* name; CxImage image; uint32_t bpp; };
  const Case cases[] = {
      {"8 bits, 37 colours", MakePaletteImage(33, 7, 8, 3, 37), 8},
      {"8 bits, long runs and run-flag values", RunsImage(), 8},
      {"24 bits", MakePlasma(61, 17), 24},
      {"24 bits, larger than the read buffer", MakePlasma(300, 200, 4), 24},
      {"4 bits, written as 8", MakePaletteImage(13, 5, 4), 8},
      {"1 bit, written as 8", MakePaletteImage(9, 3, 1), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = EncodeToBytes(c.image, kFormatPcx);
    // The checks below index into the 128-byte header, so a shorter result must end the test here.
    ASSERT_GE(bytes.size(), 128u);
    // Version 5, RLE, 8 bits a plane, even bytes per line.
    EXPECT_EQ(bytes[1], 5);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 8);
    // Byte 65 is the number of planes. Byte 66 is the low byte of the line length, which is enough
    // to tell even from odd.
    EXPECT_EQ(bytes[65], c.bpp == 24 ? 3 : 1);
    EXPECT_EQ(bytes[66] % 2, 0);
    const CxImage back = DecodeFromBytes(bytes);
    ASSERT_TRUE(back.IsValid()) << back.GetLastError();
    EXPECT_EQ(back.GetBpp(), c.bpp);
    EXPECT_EQ(back.GetNumColors(), c.bpp == 8 ? 256u : 0u);
    // The file has room for 256 colours whatever the source used, so only the source's own entries
    // are compared: 37 of 256 in the first case.
    for (uint32_t i = 0; i < c.image.GetNumColors(); ++i) {
      EXPECT_EQ(back.GetPaletteColor(i), c.image.GetPaletteColor(i)) << i;
    }
    std::string why;
    EXPECT_TRUE(SamePixels(back, c.image, &why)) << why;
  }
}

// The probe must report the delivered depth, not the stored one: 4 for three planes of one bit, 24
// for four planes of eight.
TEST(PcxCodec, ProbesWhatTheDecoderWillDeliver) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    CxMemFile mem(f.bytes.data(), f.bytes.size());
    ImageHeader header;
    ASSERT_TRUE(ProbePcx(mem, header));
    EXPECT_EQ(header.width, f.expected.width);
    EXPECT_EQ(header.height, f.expected.height);
    EXPECT_EQ(header.bpp, f.expected.bpp);
    EXPECT_EQ(header.numFrames, 1);
  }
}

TEST(PcxCodec, SniffsTheFirstFourBytes) {
  struct Case { Bytes head; bool pcx; };
  // The bytes are the manufacturer, version, encoding and bits per plane. Each of the refused
  // heads has one fault, such as version 1 or 6, encoding 2 or 3 bits; the last is merely a byte
  // short. The failure message reads three bytes, so no head may be shorter.
  const Case cases[] = {
      {{0x0A, 5, 1, 8}, true},  {{0x0A, 0, 0, 1}, true},  {{0x0A, 3, 1, 2}, true},
      {{0x0A, 4, 1, 4}, true},  {{0x0A, 2, 1, 1}, true},  {{0x0A, 1, 1, 8}, false},
      {{0x0A, 6, 1, 8}, false}, {{0x0A, 5, 2, 8}, false}, {{0x0A, 5, 1, 3}, false},
      {{0x0A, 5, 1, 24}, false}, {{0x0B, 5, 1, 8}, false}, {{0x0A, 5, 1}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SniffPcx(c.head.data(), c.head.size()), c.pcx)
        << int(c.head[0]) << " " << int(c.head[1]) << " " << int(c.head[2]);
}

// clang-format off
std::vector<NamedBytes> BadFiles() {
  // Supplies two pixel bytes, a full line at xMax = 1, unless the row brings its own data.
  auto grey = [](PcxLayout s) {
    if (s.data.empty()) s.data = {1, 2};
    return MakePcx(s);
  };
  // The inverted windows miss by one, giving a width or height of 4 - 5 + 1 = 0. The short-line
  // case has ample data, so only its line length of 4 for 10 pixels is wrong. The cut run ends
  // after C2, before the value to repeat, and the palette marker is followed by 3 bytes instead of
  // 768.
  return {
      {"not a PCX file", grey({.manufacturer = 0x0B, .xMax = 1})},
      {"version 1", grey({.version = 1, .xMax = 1})},
      {"encoding 2", grey({.encoding = 2, .xMax = 1})},
      {"window inverted in x", grey({.xMin = 5, .xMax = 4})},
      {"window inverted in y", grey({.yMin = 1, .yMax = 0})},
      {"7 planes", grey({.planes = 7, .xMax = 1})},
      {"8 bits x 2 planes", grey({.planes = 2, .xMax = 1})},
      {"3 bits", grey({.bits = 3, .xMax = 1})},
      {"2 bits x 4 planes", grey({.bits = 2, .planes = 4, .xMax = 1})},
      {"1 bit x 5 planes", grey({.bits = 1, .planes = 5, .xMax = 1})},
      {"bytes per line below the width",
       grey({.xMax = 9, .bytesPerLine = 4, .data = Bytes(40, 1)})},
      {"bytes per line 0", grey({.xMax = 1, .bytesPerLine = 0})},
      {"65536 x 65536 in a tiny file", grey({.xMax = 0xFFFF, .yMax = 0xFFFF})},
      {"16000 x 16000 in a tiny file", grey({.xMax = 15999, .yMax = 15999})},
      {"RLE cut inside a run", grey({.xMax = 1, .yMax = 1, .data = {1, 2, 0xC2}})},
      {"palette marker without a palette",
       grey({.xMax = 1, .data = {1, 2}, .tail = {0x0C, 1, 2, 3}})},
  };
}
// clang-format on

TEST(PcxCodec, BadFilesFailCleanly) {
  for (const auto& [name, bytes] : BadFiles())
    EXPECT_TRUE(DecodeFailsCleanly(bytes, kFormatPcx)) << name;
}

TEST(PcxCodec, TruncatedFilesFailCleanly) {
  // In the third file 0x3C is below 0xC0 and stands for itself, so its 4 planes x 8 bytes x 16
  // lines are 512 stored bytes.
  const Bytes files[] = {
      EncodeToBytes(MakePlasma(19, 13), kFormatPcx),
      EncodeToBytes(MakePaletteImage(40, 30, 8, 7, 200), kFormatPcx),
      MakePcx({.bits = 1,
               .planes = 4,
               .xMax = 63,
               .yMax = 15,
               .bytesPerLine = 8,
               .data = Bytes(4 * 8 * 16, 0x3C)}),
  };
  for (const Bytes& file : files)
    for (const auto& [name, bytes] : TruncatedVariants(file, 128))
      EXPECT_TRUE(DecodeFailsCleanly(bytes, kFormatPcx)) << name << " of " << file.size();
}

TEST(PcxCodec, SurvivesBitFlips) {
  std::vector<Bytes> files;
  for (const Fixture& f : Fixtures()) files.push_back(f.bytes);
  files.push_back(EncodeToBytes(MakePlasma(23, 11), kFormatPcx));
  files.push_back(EncodeToBytes(MakePaletteImage(23, 11, 8), kFormatPcx));
  // Each file gets its own seed: the ten fixtures take 100 to 109, the two encoded pictures 110
  // and 111. A fixture added or moved changes the flips of the files after it.
  uint32_t seed = 100;
  for (const Bytes& file : files) DecodeSurvivesBitFlips(file, kFormatPcx, 300, seed++);
}

}  // namespace
