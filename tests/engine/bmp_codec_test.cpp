/*
 * Tests the BMP codec on files put together by hand and on files it encodes itself. Fixtures()
 * pairs the bytes of many variants with the pixels they must give, and the decoding, probing and
 * bit flip tests all draw on that list. Qt's reader gives a second opinion where it sees a file
 * the same way. BadFiles() holds the counterpart, files that must be refused. Expected pixels are
 * written top row first, while the stored rows usually begin at the bottom.
 */
#include "codecs/bmp_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bad_input.h"
#include "decoded_pixels.h"
#include "handmade_files.h"
#include "image/cx_image.h"
#include "qt_reference.h"
#include "test_images.h"

namespace {

// Rows as stored, each padded to 4 bytes.
Bytes Rows(std::initializer_list<Bytes> rows) {
  Bytes out;
  for (const Bytes& r : rows) {
    out.insert(out.end(), r.begin(), r.end());
    // Rounds the total length up to a multiple of 4. Since the earlier rows already end on such a
    // multiple, this pads just the new row: 3 bytes grow to 4, and a following row of 5 brings the
    // total from 9 to 12.
    out.resize((out.size() + 3) / 4 * 4, 0);
  }
  return out;
}

Bytes Le16s(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values) PutLe16(out, v);
  return out;
}

// Gives 32-bit pixels as whole numbers, so that they can be read against the masks; the lowest
// byte comes first in the file.
Bytes Le32s(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values) PutLe32(out, v);
  return out;
}

// How Qt's reader, the reference, sees the same file.
enum class QtView {
  // Qt must agree on the whole picture, pixel for pixel.
  kSame,
  // Qt leaves the pixels RLE codes skip transparent or even unset; they are
  // transparent here and not compared.
  kSkippedUndefined,
  // Qt is not asked at all, and the expected pixels alone decide.
  kOther,  // cannot read the variant, or reads it otherwise on purpose
};

// The colours of palette indices, -1 standing for a pixel RLE codes skip:
// index 0 and transparent.
std::vector<uint32_t> RleColours(const std::vector<RgbQuad>& pal,
                                 std::initializer_list<int> indices) {
  std::vector<uint32_t> out;
  for (int i : indices) {
    // A skipped pixel keeps the colour of index 0 and differs from a drawn one in its alpha of 0.
    const RgbQuad c = pal[i < 0 ? 0 : i];
    out.push_back(Argb(c.rgbRed, c.rgbGreen, c.rgbBlue, i < 0 ? 0 : 255));
  }
  return out;
}

// In the list below the loose values after the bytes fill expected: width, height, bits per pixel,
// number of palette colours, whether there is alpha, and the pixels. They describe the decoded
// image, so a 16-bit or 32-bit file is listed with 24.
struct Fixture {
  std::string name;
  Bytes bytes;
  DecodedPixels expected;
  QtView qt = QtView::kSame;
};

// clang-format off
std::vector<Fixture> Fixtures() {
  const std::vector<RgbQuad> p256 = DistinctPalette(256);
  const std::vector<RgbQuad> p16 = DistinctPalette(16);
  const std::vector<RgbQuad> p5 = DistinctPalette(5);
  const std::vector<RgbQuad> p2 = DistinctPalette(2);
  std::vector<Fixture> f;

  // The row stored first is the lower one, so indices 3, 4 and 255 come last in the expected
  // colours. Using 255 proves that the palette is read to its end.
  f.push_back({"OS/2 core header, 8 bits",
               MakeBmp({.headerSize = 12, .width = 3, .height = 2, .bitCount = 8, .palette = p256,
                        .pixels = Rows({{3, 4, 255}, {0, 1, 2}})}),
               3, 2, 8, 256, false, PaletteColours(p256, {0, 1, 2, 3, 4, 255})});
  // Pixels are stored as blue, green, red: the bytes 7, 8, 9 give Argb(9, 8, 7), and they come
  // first because their row is the upper one.
  f.push_back({"OS/2 core header, 24 bits",
               MakeBmp({.headerSize = 12, .width = 2, .height = 2, .bitCount = 24,
                        .pixels = Rows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}})}),
               2, 2, 24, 0, false,
               {Argb(9, 8, 7), Argb(12, 11, 10), Argb(3, 2, 1), Argb(6, 5, 4)}});
  // OS/2 version 2: the 64-byte header and its 16-byte short form, with
  // 4-byte palette entries; a palette the pixels start inside of is cut
  // short there. Qt reads neither header, nor such a palette.
  f.push_back({"OS/2 version 2 header, 8 bits, 3 colours",
               MakeBmp({.headerSize = 64, .width = 3, .height = 1, .bitCount = 8,
                        .palette = DistinctPalette(3), .pixels = Rows({{2, 0, 1}})}),
               3, 1, 8, 3, false, PaletteColours(DistinctPalette(3), {2, 0, 1}), QtView::kOther});
  // The high half of a byte is the left pixel: 0x12 and 0x30 hold 1, 2 and 3, and the last half is
  // unused.
  f.push_back({"OS/2 version 2 short header, 4 bits",
               MakeBmp({.headerSize = 16, .width = 3, .height = 2, .bitCount = 4, .palette = p16,
                        .pixels = Rows({{0x12, 0x30}, {0xFE, 0xD0}})}),
               3, 2, 4, 16, false, PaletteColours(p16, {15, 14, 13, 1, 2, 3}), QtView::kOther});
  // The codes are pairs of count and index: two pixels of 7, one of 9, then 0, 1 as the end of the
  // bitmap. This is a stream of codes, so Rows() with its padding is not used.
  f.push_back({"OS/2 version 2 header, RLE8",
               MakeBmp({.headerSize = 64, .width = 3, .height = 1, .bitCount = 8, .compression = 1,
                        .clrUsed = 16, .palette = p16, .pixels = {2, 7, 1, 9, 0, 1}}),
               3, 1, 8, 16, false, PaletteColours(p16, {7, 7, 9}), QtView::kOther});
  // This short header has no field for a colour count, and 4 bits would mean 16 entries. The
  // pixels begin after five, and so five are kept.
  f.push_back({"OS/2 core header, 4 bits, 5 colours stored",
               MakeBmp({.headerSize = 12, .width = 2, .height = 1, .bitCount = 4, .palette = p5,
                        .pixels = Rows({{0x40}})}),
               2, 1, 4, 5, false, PaletteColours(p5, {4, 0}), QtView::kOther});
  // Indices past a short palette read black: the palette grows to hold them.
  f.push_back({"8 bits, 2 colours, pixels using index 5",
               MakeBmp({.width = 3, .height = 1, .bitCount = 8, .clrUsed = 2, .palette = p2,
                        .pixels = Rows({{1, 5, 0}})}),
               3, 1, 8, 6, false, {Argb(p2[1].rgbRed, p2[1].rgbGreen, p2[1].rgbBlue), Argb(0, 0, 0),
                                   Argb(p2[0].rgbRed, p2[0].rgbGreen, p2[0].rgbBlue)},
               QtView::kOther});
  // The byte 0x30 uses indices 3 and 0. With no palette at all one of four black entries is made,
  // just enough to hold index 3.
  f.push_back({"4 bits without a palette",
               MakeBmp({.width = 2, .height = 1, .bitCount = 4, .pixels = Rows({{0x30}})}),
               2, 1, 4, 4, false, {Argb(0, 0, 0), Argb(0, 0, 0)}, QtView::kOther});
  // The highest bit is the leftmost pixel: 0xA5 is 1 0 1 0 0 1 0 1, and the ninth pixel is the top
  // bit of the next byte.
  f.push_back({"1 bit across a byte",
               MakeBmp({.width = 9, .height = 1, .bitCount = 1, .palette = p2,
                        .pixels = Rows({{0xA5, 0x80}})}),
               9, 1, 1, 2, false, PaletteColours(p2, {1, 0, 1, 0, 0, 1, 0, 1, 1})});
  // Five entries are stored because the header says so, not the 16 that 4 bits allow; the pixels
  // 4, 1 and 2 stay inside them.
  f.push_back({"4 bits, 5 colours in use",
               MakeBmp({.width = 3, .height = 1, .bitCount = 4, .clrUsed = 5, .palette = p5,
                        .pixels = Rows({{0x41, 0x20}})}),
               3, 1, 4, 5, false, PaletteColours(p5, {4, 1, 2})});
  // A negative height means that the top row is stored first. Headers and palette end at 14 + 40 +
  // 16 * 4 = 118, so the offset of 200 leaves 82 bytes to be skipped.
  f.push_back({"8 bits top-down, pixels after a gap",
               MakeBmp({.width = 3, .height = -2, .bitCount = 8, .clrUsed = 16, .palette = p16,
                        .pixels = Rows({{0, 1, 2}, {13, 14, 15}}), .pixelOffset = 200}),
               3, 2, 8, 16, false, PaletteColours(p16, {0, 1, 2, 13, 14, 15})});
  // An offset of 0 is taken as not given, and the pixels are then read right behind the palette,
  // at byte 118.
  f.push_back({"8 bits, pixel offset 0",
               MakeBmp({.width = 2, .height = 1, .bitCount = 8, .clrUsed = 16, .palette = p16,
                        .pixels = Rows({{5, 9}}), .pixelOffset = 0}),
               2, 1, 8, 16, false, PaletteColours(p16, {5, 9})});
  // Three pixels take 9 bytes, so each row has 3 bytes of padding. A reader that missed them would
  // get the upper row wrong.
  f.push_back({"24 bits bottom-up, odd width",
               MakeBmp({.width = 3, .height = 2,
                        .pixels = Rows({{1, 2, 3, 4, 5, 6, 7, 8, 9},
                                        {10, 11, 12, 13, 14, 15, 16, 17, 18}})}),
               3, 2, 24, 0, false,
               {Argb(12, 11, 10), Argb(15, 14, 13), Argb(18, 17, 16),
                Argb(3, 2, 1), Argb(6, 5, 4), Argb(9, 8, 7)}});
  f.push_back({"24 bits top-down",
               MakeBmp({.width = 1, .height = -2, .pixels = Rows({{1, 2, 3}, {4, 5, 6}})}),
               1, 2, 24, 0, false, {Argb(3, 2, 1), Argb(6, 5, 4)}});
  // Channels are scaled from their mask's range to 0..255, rounded: 5-bit 31
  // and 6-bit 63 read as 255, 5-bit 3 as 25. Qt widens them by a shift
  // (31 reads 248), so these compare with exact pixels only. 5-5-5 leaves
  // the top bit unused.
  f.push_back({"16 bits 5-5-5",
               MakeBmp({.width = 3, .height = 1, .bitCount = 16,
                        .pixels = Rows({Le16s({0x7FFF, 0x8000 | (1 << 10) | (2 << 5) | 3,
                                               0x7C00})})}),
               3, 1, 24, 0, false, {Argb(255, 255, 255), Argb(8, 16, 25), Argb(255, 0, 0)},
               QtView::kOther});
  // Works out as 3 * 255 / 31 = 24.7, read as 25, then 33 * 255 / 63 = 133.6, read as 134, and 30
  // * 255 / 31 = 246.8, read as 247.
  f.push_back({"16 bits 5-6-5, masks behind a 40-byte header",
               MakeBmp({.width = 2, .height = 1, .bitCount = 16, .compression = 3,
                        .masks = {0xF800, 0x07E0, 0x001F},
                        .pixels = Rows({Le16s({0xFFFF, (3 << 11) | (33 << 5) | 30})})}),
               2, 1, 24, 0, false, {Argb(255, 255, 255), Argb(25, 134, 247)}, QtView::kOther});
  // The same masks, but here they are the last 12 bytes of the header itself instead of following
  // it. They must not be read twice or skipped as extra data.
  f.push_back({"16 bits 5-6-5 in a 52-byte header",
               MakeBmp({.headerSize = 52, .width = 1, .height = 1, .bitCount = 16, .compression = 3,
                        .masks = {0xF800, 0x07E0, 0x001F}, .pixels = Rows({Le16s({0x07E0})})}),
               1, 1, 24, 0, false, {Argb(0, 255, 0)}, QtView::kOther});
  // Masks need not fill the pixel or use common widths. Red has the steps 0, 85, 170 and 255,
  // green counts to 7, so 3 gives 109, and blue is either 0 or 255. The bits above the masks are
  // ignored.
  f.push_back({"16 bits 2-3-1, top-down",
               MakeBmp({.width = 3, .height = -2, .bitCount = 16, .compression = 3,
                        .masks = {0x30, 0x0E, 0x01},
                        .pixels = Rows({Le16s({0x3F, (1 << 4) | (3 << 1), 0}),
                                        Le16s({2 << 4, 7 << 1, 1})})}),
               3, 2, 24, 0, false,
               {Argb(255, 255, 255), Argb(85, 109, 0), Argb(0, 0, 0),
                Argb(170, 0, 0), Argb(0, 255, 0), Argb(0, 0, 255)},
               QtView::kOther});
  // Each 4-bit value is multiplied by 17: 0x8F1C has alpha 8, red 15, green 1 and blue 12, which
  // give 136, 255, 17 and 204. The alpha is kept beside a 24-bit image.
  f.push_back({"16 bits 4-4-4-4 with alpha",
               MakeBmp({.headerSize = 56, .width = 2, .height = 1, .bitCount = 16, .compression = 3,
                        .masks = {0x0F00, 0x00F0, 0x000F, 0xF000},
                        .pixels = Rows({Le16s({0x8F1C, 0xF000})})}),
               2, 1, 24, 0, true, {Argb(255, 17, 204, 136), Argb(0, 0, 0, 255)}, QtView::kOther});
  // The second pixel has red 512 of 1023, which rounds to 128, and green 1 of 1023, which rounds
  // to 0. Two bits of alpha give 85 for 1 and 170 for 2.
  f.push_back({"32 bits 10-10-10-2",
               MakeBmp({.headerSize = 56, .width = 3, .height = 1, .bitCount = 32, .compression = 3,
                        .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
                        .pixels = Rows({Le32s({0xFFFFFFFF, (512u << 20) | (1u << 10) | 1023u |
                                                               (1u << 30),
                                               2u << 30})})}),
               3, 1, 24, 0, true,
               {Argb(255, 255, 255, 255), Argb(128, 0, 255, 85), Argb(0, 0, 0, 170)},
               QtView::kOther});
  // 16 bits a channel, and a 24-bit channel (scaled without a table).
  f.push_back({"32 bits, 16-bit red and green, no blue",
               MakeBmp({.headerSize = 56, .width = 3, .height = 1, .bitCount = 32, .compression = 3,
                        .masks = {0xFFFF0000, 0x0000FFFF, 0, 0},
                        .pixels = Rows({Le32s({0xFFFF0080, 0x8000FFFF, 0})})}),
               3, 1, 24, 0, false, {Argb(255, 0, 0), Argb(128, 255, 0), Argb(0, 0, 0)},
               QtView::kOther});
  // Red 0x800000 of 0xFFFFFF lies just above the middle, 127.50001 after scaling, so it must come
  // out as 128. The low byte holds 4 bits each of green and blue.
  f.push_back({"32 bits, 24-bit red",
               MakeBmp({.headerSize = 56, .width = 2, .height = 1, .bitCount = 32, .compression = 3,
                        .masks = {0xFFFFFF00, 0xF0, 0x0F, 0},
                        .pixels = Rows({Le32s({0x800000F0, 0xFFFFFF0F})})}),
               2, 1, 24, 0, false, {Argb(128, 255, 0), Argb(255, 0, 255)}, QtView::kOther});
  // Without masks the fourth byte has no meaning. It is 0x7F in one pixel and 0 in the other, and
  // neither may turn into transparency.
  f.push_back({"32 bits, fourth byte ignored",
               MakeBmp({.width = 2, .height = 1, .bitCount = 32,
                        .pixels = Rows({{1, 2, 3, 0x7F, 4, 5, 6, 0}})}),
               2, 1, 24, 0, false, {Argb(3, 2, 1), Argb(6, 5, 4)}});
  // The first pixel has alpha 0 and stays transparent, because the others show that the channel is
  // in use. In the next fixture every alpha is 0, and there the image comes out opaque.
  f.push_back({"32 bits version 5 with alpha",
               MakeBmp({.headerSize = 124, .width = 3, .height = 1, .bitCount = 32,
                        .compression = 3,
                        .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                        .pixels = Rows({{10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255}})}),
               3, 1, 24, 0, true,
               {Argb(30, 20, 10, 0), Argb(60, 50, 40, 128), Argb(90, 80, 70, 255)}});
  // Qt keeps the zero alpha and shows nothing.
  f.push_back({"32 bits version 4, alpha mask but every alpha 0",
               MakeBmp({.headerSize = 108, .width = 2, .height = 1, .bitCount = 32,
                        .compression = 3,
                        .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                        .pixels = Rows({{10, 20, 30, 0, 40, 50, 60, 0}})}),
               2, 1, 24, 0, false, {Argb(30, 20, 10), Argb(60, 50, 40)}, QtView::kOther});
  // The masks are listed as red, green, blue, alpha wherever their bits lie, so here the first
  // byte is red. The alpha mask is 0, and the fourth byte is dropped.
  f.push_back({"32 bits, red in the low byte",
               MakeBmp({.headerSize = 56, .width = 1, .height = 1, .bitCount = 32, .compression = 3,
                        .masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0},
                        .pixels = Rows({{1, 2, 3, 4}})}),
               1, 1, 24, 0, false, {Argb(1, 2, 3)}, QtView::kOther});
  // Compression 6 means that an alpha mask follows the three colour masks behind the short header.
  // The pixels start 16 bytes after it, not 12.
  f.push_back({"32 bits, four masks behind a 40-byte header",
               MakeBmp({.width = 1, .height = 1, .bitCount = 32, .compression = 6,
                        .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                        .pixels = Rows({{1, 2, 3, 4}})}),
               1, 1, 24, 0, true, {Argb(3, 2, 1, 4)}, QtView::kOther});

  // RLE8, bottom row first: runs, an odd absolute run with its pad byte, a
  // delta that leaves the rest of row 1 and the start of row 2 at index 0.
  f.push_back({"RLE8 with delta and absolute runs",
               MakeBmp({.width = 6, .height = 4, .bitCount = 8, .compression = 1, .clrUsed = 16,
                        .palette = p16,
                        .pixels = {3, 5, 0, 3, 1, 2, 3, 0, 0, 0,    // row 0
                                   2, 7, 0, 2, 2, 1,                // row 1, then delta
                                   2, 9, 0, 0,                      // row 2 from x = 4
                                   0, 4, 10, 11, 12, 13, 0, 1}}),   // row 3, end
               6, 4, 8, 16, true,
               RleColours(p16, {10, 11, 12, 13, -1, -1,
                                -1, -1, -1, -1, 9, 9,
                                7, 7, -1, -1, -1, -1,
                                5, 5, 5, 1, 2, 3}),
               QtView::kSkippedUndefined});
  // A run in RLE4 alternates the two halves of its byte: 4, 0x12 draws 1, 2, 1, 2. Three literal
  // pixels take two bytes and need no pad byte, five take three bytes and one more. The delta 1, 1
  // moves from x = 5 in row 1 to x = 6 in row 2, where 12 and 13 are drawn.
  f.push_back({"RLE4 with delta and absolute runs",
               MakeBmp({.width = 8, .height = 3, .bitCount = 4, .compression = 2, .palette = p16,
                        .pixels = {4, 0x12, 0, 3, 0x34, 0x50, 1, 0x66, 0, 0,     // row 0
                                   0, 5, 0x78, 0x9A, 0xB0, 0, 0, 2, 1, 1,        // row 1, delta
                                   2, 0xCD, 0, 1}}),                             // row 2, end
               8, 3, 4, 16, true,
               RleColours(p16, {-1, -1, -1, -1, -1, -1, 12, 13,
                                7, 8, 9, 10, 11, -1, -1, -1,
                                1, 2, 1, 2, 3, 4, 5, 6}),
               QtView::kSkippedUndefined});
  // Runs past the row are cut at its end; a delta past the image ends it.
  // Qt carries such runs on in its own way.
  f.push_back({"RLE8 runs past the row and the image",
               MakeBmp({.width = 4, .height = 2, .bitCount = 8, .compression = 1, .clrUsed = 8,
                        .palette = DistinctPalette(8),
                        .pixels = {3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 9, 6, 0, 2, 0, 7, 5, 5}}),
               4, 2, 8, 8, false, PaletteColours(DistinctPalette(8), {6, 6, 6, 6, 1, 1, 1, 2}),
               QtView::kOther});
  // Data that stops between two codes is accepted: the bottom row is drawn and the row above stays
  // skipped. BadFiles() has the files cut in the middle of a code, which must fail.
  f.push_back({"RLE8 ending without end of bitmap",
               MakeBmp({.width = 3, .height = 2, .bitCount = 8, .compression = 1, .clrUsed = 8,
                        .palette = DistinctPalette(8), .pixels = {3, 4}}),
               3, 2, 8, 8, true, RleColours(DistinctPalette(8), {-1, -1, -1, 4, 4, 4}),
               QtView::kSkippedUndefined});
  return f;
}
// clang-format on

// Qt's reading of the same bytes, pixel for pixel (up to what the view leaves out).
int DifferenceFromQtView(const CxImage& img, const Bytes& bytes, QtView view = QtView::kSame) {
  // The last argument picks the pixels to leave out of the comparison. It goes by the alpha in our
  // own image, so in that view a pixel that is wrongly transparent would escape here; the
  // comparison with the expected pixels catches it.
  return DifferenceFromQt(img, QtDecode(bytes, "BMP"), [&](uint32_t x, uint32_t y) {
    return view == QtView::kSkippedUndefined && img.GetPixelColor(x, y).rgbReserved == 0;
  });
}

TEST(BmpCodec, DecodesFilesOtherProgramsWrite) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    // No format is passed here, so the decoder also has to recognise the file as a BMP.
    const CxImage img = DecodeFromBytes(f.bytes);
    EXPECT_TRUE(IsDecodedAs(img, f.expected));
    EXPECT_EQ(img.GetType(), kFormatBmp);
    if (f.qt != QtView::kOther) {
      EXPECT_EQ(DifferenceFromQtView(img, f.bytes, f.qt), 0);
    }
  }
}

TEST(BmpCodec, RoundTripKeepsDepthPaletteAndPixels) {
  struct Case {
    const char* name;
    CxImage image;
  };
  // The sizes leave rows incomplete: 13 pixels of 1 bit use 13 of 32 bits, and 61 colour pixels
  // take 183 bytes of 184. The 11 and 37 colours check that the exact count survives instead of
  // growing to 16 or 256.
  const Case cases[] = {
      {"1 bit", MakePaletteImage(13, 5, 1)},
      {"4 bits, 11 colours", MakePaletteImage(7, 4, 4, 2, 11)},
      {"8 bits, 37 colours", MakePaletteImage(33, 3, 8, 3, 37)},
      {"8 bits grey", MakeGreyImage(10, 10)},
      {"24 bits", MakePlasma(61, 17)},
      {"24 bits, larger than the read buffer", MakePlasma(300, 200, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = EncodeToBytes(c.image, kFormatBmp);
    ASSERT_FALSE(bytes.empty());
    const CxImage back = DecodeFromBytes(bytes);
    ASSERT_TRUE(back.IsValid()) << back.GetLastError();
    EXPECT_EQ(back.GetBpp(), c.image.GetBpp());
    EXPECT_EQ(back.GetNumColors(), c.image.GetNumColors());
    // The loop goes by the source image, which has no palette at 24 bits, so there it does
    // nothing.
    for (uint32_t i = 0; i < c.image.GetNumColors(); ++i) {
      EXPECT_EQ(back.GetPaletteColor(i), c.image.GetPaletteColor(i)) << i;
    }
    std::string why;
    EXPECT_TRUE(SamePixels(back, c.image, &why)) << why;
    // Other readers take our files as well.
    EXPECT_EQ(DifferenceFromQtView(c.image, bytes), 0);
  }
}

TEST(BmpCodec, OffsetsCountFromTheStartOfTheImage) {
  const Bytes bmp = EncodeToBytes(MakePaletteImage(6, 3, 8, 1, 20), kFormatBmp);
  // Filler that is not part of the BMP, as when the image lies inside a larger file.
  Bytes stream(37, 0xEE);
  stream.insert(stream.end(), bmp.begin(), bmp.end());
  CxMemFile mem(stream.data(), stream.size());
  // Decoding starts at the current position. The pixel offset in the header counts from there, so
  // taking it from the start of the stream would read 37 bytes too early.
  ASSERT_TRUE(mem.Seek(37, SEEK_SET));
  CxImage img;
  ASSERT_TRUE(img.Decode(mem, kFormatBmp)) << img.GetLastError();
  EXPECT_TRUE(SamePixels(img, DecodeFromBytes(bmp)));
}

// Goes over the same fixtures as the decoding test, so the probe cannot promise anything else than
// the decoder gives. That includes a positive height for top-down files and 24 bits for files of
// 16 or 32.
TEST(BmpCodec, ProbesWhatTheDecoderWillDeliver) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    CxMemFile mem(f.bytes.data(), f.bytes.size());
    ImageHeader header;
    ASSERT_TRUE(ProbeBmp(mem, header));
    EXPECT_EQ(header.width, f.expected.width);
    EXPECT_EQ(header.height, f.expected.height);
    EXPECT_EQ(header.bpp, f.expected.bpp);
    EXPECT_EQ(header.numFrames, 1);
  }
}

TEST(BmpCodec, SniffsTheSignatureAndAHeaderSize) {
  Bytes head = MakeBmp({.width = 1, .height = 1, .pixels = Rows({{1, 2, 3}})});
  EXPECT_TRUE(SniffBmp(head.data(), head.size()));
  // The header size occupies bytes 14 to 17, so 18 bytes are the least that can be judged, and 17
  // stop inside that field.
  EXPECT_FALSE(SniffBmp(head.data(), 17));
  // Sizes that belong to no known header, among them the direct neighbours of 40 and 64. Three
  // bytes are enough to write them, as the fourth is already 0.
  for (uint32_t size : {0u, 20u, 41u, 65u, 0x10000u}) {
    Bytes odd = head;
    odd[14] = static_cast<uint8_t>(size);
    odd[15] = static_cast<uint8_t>(size >> 8);
    odd[16] = static_cast<uint8_t>(size >> 16);
    EXPECT_FALSE(SniffBmp(odd.data(), odd.size())) << size;
  }
  // The loop changed copies, so head is still a valid file here and fails because of this one
  // byte.
  head[1] = 'A';
  EXPECT_FALSE(SniffBmp(head.data(), head.size()));
}

// clang-format off
std::vector<NamedBytes> BadFiles() {
  const std::vector<RgbQuad> p16 = DistinctPalette(16);
  // Adds one pixel of 24 bits when the case brings none, so a case needs to name just the field
  // that makes its file bad.
  auto rgb = [](BmpLayout s) {
    if (s.pixels.empty()) s.pixels = Rows({{1, 2, 3}});
    return MakeBmp(s);
  };
  // Wraps the codes in a file of 4 by 2 pixels that is otherwise valid. A failure then comes from
  // the codes, or from the negative height in the top-down case.
  auto rle8 = [&](const Bytes& codes, int32_t height = 2) {
    return MakeBmp({.width = 4, .height = height, .bitCount = 8, .compression = 1, .clrUsed = 16,
                    .palette = p16, .pixels = codes});
  };
  Bytes noBm = rgb({.width = 1, .height = 1});
  noBm[1] = 'A';
  Bytes farOffset = rgb({.width = 1, .height = 1});
  // The offset is stored lowest byte first, and 100000 is 0x0186A0. The file itself has 58 bytes:
  // 54 of headers and one padded pixel.
  farOffset[10] = 0xA0;  // 100000
  farOffset[11] = 0x86;
  farOffset[12] = 0x01;
  // The large sizes must be refused although the files hold almost no data. A height of -2^31 has
  // no positive counterpart in 32 bits, so it cannot simply be negated. What a compression number
  // means depends on the header: 3 is bit fields behind 40 bytes but Huffman behind 64, and 4 is
  // JPEG or RLE24. In the last case all three pixels are there and just the pad byte is missing.
  return {
      {"not BM", noBm},
      {"header size 20", rgb({.headerSize = 20, .width = 1, .height = 1})},
      {"pixel offset past the end", farOffset},
      {"pixel offset inside the header", rgb({.width = 1, .height = 1, .pixelOffset = 20})},
      {"palette count 100000", MakeBmp({.width = 1, .height = 1, .bitCount = 8, .clrUsed = 100000,
                                        .palette = p16, .pixels = Rows({{1}})})},
      {"palette count 17 for 4 bits",
       MakeBmp({.width = 1, .height = 1, .bitCount = 4, .clrUsed = 17,
                .palette = DistinctPalette(17), .pixels = Rows({{1}})})},
      {"100000 x 100000 in a tiny file", rgb({.width = 100000, .height = 100000})},
      {"100000 x 100000 RLE in a tiny file",
       MakeBmp({.width = 100000, .height = 100000, .bitCount = 8, .compression = 1, .clrUsed = 16,
                .palette = p16, .pixels = {0, 1}})},
      {"20000 x 10000 in a tiny file", rgb({.width = 20000, .height = 10000})},
      {"width 0", rgb({.width = 0, .height = 1})},
      {"negative width", rgb({.width = -3, .height = 1})},
      {"height -2^31", rgb({.width = 1, .height = INT32_MIN})},
      {"7 bits", rgb({.width = 1, .height = 1, .bitCount = 7})},
      {"16 bits in an OS/2 header",
       rgb({.headerSize = 12, .width = 1, .height = 1, .bitCount = 16})},
      {"32 bits in an OS/2 version 2 header",
       rgb({.headerSize = 64, .width = 1, .height = 1, .bitCount = 32})},
      {"OS/2 Huffman compression", rgb({.headerSize = 64, .width = 1, .height = 1,
                                        .bitCount = 1, .compression = 3})},
      {"OS/2 RLE24", rgb({.headerSize = 64, .width = 1, .height = 1, .compression = 4})},
      {"JPEG compression", rgb({.width = 1, .height = 1, .compression = 4})},
      {"RLE8 with 24 bits", rgb({.width = 1, .height = 1, .compression = 1})},
      {"RLE4 with 8 bits", MakeBmp({.width = 1, .height = 1, .bitCount = 8, .compression = 2,
                                    .palette = DistinctPalette(256), .pixels = {0, 1}})},
      {"bit fields with 24 bits",
       rgb({.width = 1, .height = 1, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000}})},
      {"top-down RLE", rle8({2, 1, 0, 1}, -2)},
      {"RLE cut after a count", rle8({2, 1, 3})},
      {"RLE cut inside a delta", rle8({2, 1, 0, 2, 1})},
      {"RLE cut inside an absolute run", rle8({0, 4, 1, 2, 3})},
      {"RLE cut before the pad byte", rle8({0, 3, 1, 2, 3})},
  };
}
// clang-format on

TEST(BmpCodec, BadFilesFailCleanly) {
  for (const auto& [name, bytes] : BadFiles())
    EXPECT_TRUE(DecodeFailsCleanly(bytes, kFormatBmp)) << name;
}

TEST(BmpCodec, TruncatedFilesFailCleanly) {
  // No RLE file is among these, since RLE data may end between two codes and still decode, so a
  // shortened one need not fail. The index 0 relies on the core header coming first in Fixtures().
  // The last file needs no padding, as its pixels have 4 bytes each.
  const Bytes files[] = {
      EncodeToBytes(MakePlasma(19, 13), kFormatBmp),
      EncodeToBytes(MakePaletteImage(40, 20, 8, 7, 200), kFormatBmp),
      EncodeToBytes(MakePaletteImage(45, 20, 1), kFormatBmp),
      Fixtures()[0].bytes,  // OS/2 header, 3-byte palette
      MakeBmp({.headerSize = 124,
               .width = 16,
               .height = 16,
               .bitCount = 32,
               .compression = 3,
               .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
               .pixels = Bytes(16 * 16 * 4, 0x55)}),
  };
  // The length of the whole file in the message tells which of the five a failing variant was cut
  // from.
  for (const Bytes& file : files)
    for (const auto& [name, bytes] : TruncatedVariants(file, 54))
      EXPECT_TRUE(DecodeFailsCleanly(bytes, kFormatBmp)) << name << " of " << file.size();
}

// A flipped bit may leave a file that still decodes, so no particular outcome is expected here;
// the point is that the decoder gets through.
TEST(BmpCodec, SurvivesBitFlips) {
  std::vector<Bytes> files;
  // Starting from the fixtures brings in the rarer paths too, such as the RLE codes, odd masks and
  // short palettes, which our own encoded files would not all reach.
  for (const Fixture& f : Fixtures()) files.push_back(f.bytes);
  files.push_back(EncodeToBytes(MakePlasma(23, 11), kFormatBmp));
  files.push_back(EncodeToBytes(MakePaletteImage(23, 11, 4), kFormatBmp));
  // Each file gets a fixed seed of its own, 1 for the first and 2 for the second, so a failure can
  // be repeated. A fixture inserted in the middle shifts the seeds of those behind it.
  uint32_t seed = 1;
  for (const Bytes& file : files) DecodeSurvivesBitFlips(file, kFormatBmp, 300, seed++);
}

}  // namespace
