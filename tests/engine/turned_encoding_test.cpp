/*
 * Encodes pictures with a turn applied on the way out and requires the very bytes that come from
 * turning the whole image first and encoding that. Each picture of the table is built once, then
 * taken through the formats that write row by row and the eight turns. A second test pins which
 * formats accept a turned encoding and which refuse it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/codec.h"
#include "image/cx_image.h"
#include "test_images.h"

namespace {

// Gives the alpha plane a different step along each axis, so that a plane left unturned or turned
// the wrong way shows up: pixel (1, 0) holds 7 and pixel (0, 1) holds 13. Larger sums wrap at 256.
void AddAlpha(CxImage& img) {
  img.AlphaCreate();
  for (uint32_t y = 0; y < img.GetHeight(); ++y)
    for (uint32_t x = 0; x < img.GetWidth(); ++x)
      img.AlphaScanLine(y)[x] = static_cast<uint8_t>(x * 7 + y * 13);
}

struct PictureCase {
  const char* name;
  CxImage (*make)();
};

// Sizes that give more than one band of turned rows either way round, and
// packed rows that do not end on a byte.
const PictureCase kPictures[] = {
    {"24 bit", [] { return MakePlasma(150, 97, 4); }},
    {"24 bit with alpha",
     [] {
       CxImage img = MakePlasma(70, 131, 5);
       AddAlpha(img);
       return img;
     }},
    {"8 bit grey", [] { return MakeGreyImage(97, 70, 6); }},
    {"8 bit, 37 colours, alpha",
     [] {
       CxImage img = MakePaletteImage(66, 75, 8, 7, 37);
       AddAlpha(img);
       return img;
     }},
    {"4 bit, transparent index",
     [] {
       // At 4 bits, 83 pixels take 41 and a half bytes, so each row ends inside a byte.
       CxImage img = MakePaletteImage(83, 70, 4, 8, 11);
       img.SetTransIndex(3);
       return img;
     }},
    {"1 bit", [] { return MakePaletteImage(70, 83, 1, 9); }},
};

constexpr ImageTurn kTurns[] = {ImageTurn::kNone,       ImageTurn::kMirror,    ImageTurn::kHalf,
                                ImageTurn::kFlip,       ImageTurn::kTranspose, ImageTurn::kRight,
                                ImageTurn::kTransverse, ImageTurn::kLeft};

struct FormatCase {
  const char* name;
  uint32_t type;
};

const FormatCase kRowFormats[] = {
    {"JPEG", kFormatJpeg}, {"PNG", kFormatPng}, {"TIFF", kFormatTiff}};

// EXPECT_TRUE, because a fatal assertion cannot be used in a function that returns a value. After
// a failed encode the caller still gets whatever the stream holds.
std::vector<uint8_t> Encoded(const CxImage& img, uint32_t type) {
  CxMemFile out;
  EXPECT_TRUE(img.Encode(out, type));
  return out.TakeBuffer();
}

}  // namespace

TEST(TurnedEncoding, BandsOfTurnedRowsEncodeAsTheTurnedFrameDoes) {
  for (const PictureCase& p : kPictures) {
    const CxImage src = p.make();
    for (const FormatCase& f : kRowFormats)
      for (ImageTurn turn : kTurns) {
        SCOPED_TRACE(std::string(p.name) + ", " + f.name + ", turn " +
                     std::to_string(static_cast<int>(turn)));
        CxImage turned(src);
        ASSERT_TRUE(turned.Turn(turn));
        CxMemFile banded;
        ASSERT_TRUE(src.EncodeTurned(banded, f.type, turn));
        EXPECT_EQ(banded.TakeBuffer(), Encoded(turned, f.type));
      }
  }
}

TEST(TurnedEncoding, OnlyTheWritersThatTakeRowsEncodeTurned) {
  const CxImage src = MakePlasma(20, 10);
  for (const FormatCase& f : kRowFormats) EXPECT_TRUE(EncodesRows(f.type)) << f.name;
  for (uint32_t type : {kFormatBmp, kFormatGif, kFormatPcx, kFormatWebp, kFormatHeif}) {
    EXPECT_FALSE(EncodesRows(type)) << type;
    CxMemFile out;
    EXPECT_FALSE(src.EncodeTurned(out, type, ImageTurn::kRight)) << type;
  }
}
