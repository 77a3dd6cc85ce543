/*
 * Encodes images and frame lists as GIF and decodes the bytes again, comparing pixels, palettes
 * and per-frame values with the sources; Qt's GIF reader serves as a second opinion. Palette
 * images must come back exactly, while true-colour frames are quantised and held to a noise limit,
 * with their transparent pixels still exact. Loop count and comment are set on the codec before
 * EncodeAnimation runs, and DecodeFrame or LoadFrame then fetch one frame by index. The last tests
 * cover stream types and refused frame lists.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "codecs/codec.h"
#include "codecs/cx_image_gif.h"
#include "gif_frames.h"
#include "giflib_files.h"
#include "image/cx_image.h"
#include "qt_reference.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

// GIF colour tables hold a power of two entries, at least 2, so a palette is rounded up: 5 colours
// need 8 entries, 40 need 64, and 16 stay 16.
uint32_t TableSizeFor(uint32_t paletteSize) {
  uint32_t n = 2;
  while (n < paletteSize) n *= 2;
  return n;
}

// The caller owns the returned reader. It reads from buffer, so buffer must outlive it.
QImageReader* OpenWithQt(const std::vector<uint8_t>& bytes, QByteArray& data, QBuffer& buffer) {
  data =
      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  return new QImageReader(&buffer, "gif");
}

int QtFrameCount(const std::vector<uint8_t>& bytes) {
  QByteArray data;
  QBuffer buffer;
  // Declared last and so destroyed first, before the buffer it reads from.
  std::unique_ptr<QImageReader> reader(OpenWithQt(bytes, data, buffer));
  return reader->imageCount();
}

// --- encoding and reading back ---------------------------------------------------

TEST(GifEncode, PaletteImagesComeBackPixelExact) {
  const struct {
    uint32_t width, height, bpp, paletteSize;
  } cases[] = {{9, 5, 1, 2},     {13, 7, 4, 16}, {13, 7, 4, 5},
               {33, 17, 8, 256}, {1, 1, 8, 3},   {31, 2, 8, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bpp) + " bits, " + std::to_string(c.paletteSize) + " colours");
    CxImage source = MakePaletteImage(c.width, c.height, c.bpp, 5, c.paletteSize);
    source.SetTransIndex(1);
    source.SetFrameDelay(40);
    const std::vector<uint8_t> bytes = EncodeToBytes(source, kFormatGif);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    const CxImage back = LoadFrame(bytes, 0);
    ASSERT_TRUE(back.IsValid()) << back.GetLastError();
    std::string why;
    EXPECT_TRUE(SamePixels(source, back, &why)) << why;
    EXPECT_TRUE(SameIndices(source, back));
    // The rounding shows in the colour count: the source with 5 colours comes back with 8.
    EXPECT_EQ(back.GetNumColors(), TableSizeFor(c.paletteSize));
    EXPECT_EQ(back.GetTransIndex(), 1);
    EXPECT_EQ(back.GetFrameDelay(), 40u);
    EXPECT_EQ(back.GetNumFrames(), 1);
    EXPECT_EQ(DifferenceFromQt(back, QtDecode(bytes, "GIF")), 0);
  }
}

TEST(GifEncode, TrueColourImageIsRefused) {
  CxMemFile out;
  EXPECT_FALSE(MakePlasma(8, 8).Encode(out, kFormatGif));
  // A refused image must leave the stream empty, without even a signature.
  EXPECT_EQ(out.Size(), 0);
}

// Four 8-bit frames with different mixes of offset, delay, transparency and disposal. Frames 0 and
// 2 share palette seed 1, which decides the table sharing checked in the next test. Frame 1 ends
// at 9 + 5 = 14 across and 8 + 4 = 12 down, and that is the screen size the encoder must write.
std::vector<CxImage> PaletteAnimation() {
  std::vector<CxImage> frames;
  frames.push_back(MakePaletteImage(12, 10, 8, 1, 256));
  frames.push_back(MakePaletteImage(5, 4, 8, 2, 256));  // another palette
  frames.push_back(MakePaletteImage(7, 3, 8, 1, 256));  // the first frame's palette
  frames.push_back(MakePaletteImage(6, 6, 8, 3, 256));
  frames[0].SetFrameDelay(7);
  frames[1].SetOffset(9, 8);  // reaches beyond frame 0: widens the screen
  frames[1].SetTransIndex(4);
  frames[1].SetDisposalMethod(2);
  frames[2].SetOffset(2, 1);
  frames[2].SetFrameDelay(300);
  frames[2].SetDisposalMethod(3);
  frames[3].SetTransIndex(0);
  frames[3].SetDisposalMethod(1);
  return frames;
}

TEST(GifAnimation, FramesComeBackWithTheirFacts) {
  for (const bool local : {false, true}) {
    SCOPED_TRACE(local ? "local colour maps" : "global colour map");
    std::vector<CxImage> frames = PaletteAnimation();
    CxImageGIF codec;
    codec.SetLoops(5);
    // 304 characters, more than the 255 that one GIF sub-block can hold, so the comment must be
    // split on writing and joined again on reading.
    codec.SetComment(std::string(300, 'k') + " end");
    const std::vector<uint8_t> bytes = EncodeAnimation(codec, frames, local);
    ASSERT_FALSE(bytes.empty()) << codec.GetLastError();
    for (size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      const CxImage& f = frames[i];
      CxImageGIF back;
      ASSERT_TRUE(DecodeFrame(bytes, static_cast<int32_t>(i), back)) << back.GetLastError();
      EXPECT_EQ(back.GetNumFrames(), 4);
      EXPECT_TRUE(SameIndices(f, back));
      EXPECT_EQ(PaletteOf(back), PaletteOf(f));
      EXPECT_EQ(back.GetXOffset(), f.GetXOffset());
      EXPECT_EQ(back.GetYOffset(), f.GetYOffset());
      EXPECT_EQ(back.GetFrameDelay(), f.GetFrameDelay());
      EXPECT_EQ(back.GetTransIndex(), f.GetTransIndex());
      EXPECT_EQ(back.GetTransColor(), f.GetTransColor());
      // max turns a negative, unset method into the 0 that is written when the codec has none
      // either; the field in the file has no negative values.
      EXPECT_EQ(back.GetDisposalMethod(), std::max(0, f.GetDisposalMethod()));
      EXPECT_EQ(back.GetLoops(), 5);
      EXPECT_EQ(back.GetComment(), codec.GetComment());
    }
    ImageHeader header;
    ASSERT_TRUE(Probe(bytes, header));
    EXPECT_EQ(header.width, 14u);
    EXPECT_EQ(header.height, 12u);
    EXPECT_EQ(QtFrameCount(bytes), 4);
    // Frames on the first frame's palette share the global table.
    EXPECT_EQ(GifLocalTableFlags(bytes),
              local ? std::vector<bool>(4, true) : std::vector<bool>({false, true, false, true}));
  }
}

TEST(GifAnimation, NoLoopExtensionOrCommentUnlessAsked) {
  std::vector<CxImage> frames = PaletteAnimation();
  CxImageGIF codec;
  const std::vector<uint8_t> bytes = EncodeAnimation(codec, frames, false);
  CxImageGIF back;
  ASSERT_TRUE(DecodeFrame(bytes, 0, back));
  // -1 marks the absence of a loop count; 0 would be a stored count that means endless looping.
  EXPECT_EQ(back.GetLoops(), -1);
  EXPECT_EQ(back.GetComment(), "");
}

TEST(GifAnimation, DisposalMethodFallsBackToTheCodecsThenZero) {
  // A row holds the frame's method, the codec's and the one expected in the file. A negative value
  // counts as unset, so {0, 2, 0} keeps the frame's explicit 0 while {-1, 2, 2} takes the codec's.
  const struct {
    int32_t frame, codec, written;
  } cases[] = {{3, 2, 3}, {0, 2, 0}, {-1, 2, 2}, {-1, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frame) + " / " + std::to_string(c.codec));
    std::vector<CxImage> frames{MakePaletteImage(4, 4, 4), MakePaletteImage(4, 4, 4)};
    frames[1].SetDisposalMethod(c.frame);
    CxImageGIF codec;
    codec.SetDisposalMethod(c.codec);
    CxImageGIF back;
    ASSERT_TRUE(DecodeFrame(EncodeAnimation(codec, frames, false), 1, back));
    EXPECT_EQ(back.GetDisposalMethod(), c.written);
  }
}

TEST(GifAnimation, MixedDepthsKeepTheirPalettes) {
  // The palettes of 256, 16, 2 and 8 colours are powers of two already, so no padding entries get
  // in the way of an exact comparison.
  std::vector<CxImage> frames{MakePaletteImage(10, 6, 8, 1, 256), MakePaletteImage(7, 5, 4, 2, 16),
                              MakePaletteImage(9, 3, 1, 3, 2), MakePaletteImage(8, 8, 4, 4, 8)};
  CxImageGIF codec;
  const std::vector<uint8_t> bytes = EncodeAnimation(codec, frames, true);
  ASSERT_FALSE(bytes.empty());
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const CxImage back = LoadFrame(bytes, static_cast<int32_t>(i));
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetBpp(), frames[i].GetBpp());
    EXPECT_EQ(PaletteOf(back), PaletteOf(frames[i]));
    EXPECT_TRUE(SameIndices(frames[i], back));
  }
}

// Peak signal-to-noise ratio over the pixels the mask leaves opaque.
double OpaquePsnr(const CxImage& a, const CxImage& b, const std::vector<bool>& clear) {
  // Frames are compared in their own coordinates, so b must be at least as large as a, and clear
  // must hold one entry per pixel of a, row by row.
  double sum = 0;
  size_t n = 0;
  for (uint32_t y = 0; y < a.GetHeight(); ++y)
    for (uint32_t x = 0; x < a.GetWidth(); ++x) {
      if (clear[y * a.GetWidth() + x]) continue;
      const RgbQuad p = a.GetPixelColor(x, y), q = b.GetPixelColor(x, y);
      const double dr = p.rgbRed - q.rgbRed, dg = p.rgbGreen - q.rgbGreen,
                   db = p.rgbBlue - q.rgbBlue;
      sum += dr * dr + dg * dg + db * db;
      n += 3;
    }
  // n counts channels, three per pixel, so sum / n is the mean squared error. Identical images, or
  // ones without an opaque pixel, have a sum of 0 and would divide by it; they get 99 instead.
  return n && sum > 0 ? 10.0 * std::log10(255.0 * 255.0 * n / sum) : 99.0;
}

TEST(GifAnimation, TrueColourFramesAreQuantisedWithTransparencyKept) {
  for (const bool local : {false, true}) {
    SCOPED_TRACE(local ? "a palette per frame" : "one shared palette");
    std::vector<CxImage> frames{MakePlasma(24, 18, 1), MakePlasma(24, 18, 2),
                                MakePlasma(16, 10, 3)};
    std::vector<std::vector<bool>> clear(3);
    // Frame 0: an alpha plane with a clear square.
    frames[0].AlphaCreate();
    clear[0].assign(24 * 18, false);
    for (uint32_t y = 4; y < 9; ++y)
      for (uint32_t x = 5; x < 12; ++x) {
        // Alpha is 0 in odd columns and 127 in even ones. Both must end up transparent, as a GIF
        // pixel is either fully clear or fully opaque.
        frames[0].AlphaScanLine(y)[x] = static_cast<uint8_t>(x % 2 ? 0 : 127);
        clear[0][y * 24 + x] = true;
      }
    // Frame 1: a transparent colour, painted on a stripe.
    const RgbQuad key{10, 200, 30, 0};
    // A true-colour frame has no palette for index 0 to point into, so the transparent pixels are
    // those painted in the colour set next.
    frames[1].SetTransIndex(0);
    frames[1].SetTransColor(key);
    clear[1].assign(24 * 18, false);
    for (uint32_t x = 0; x < 24; ++x) {
      frames[1].SetPixelColor(x, 7, key);
      clear[1][7 * 24 + x] = true;
    }
    // Frame 2: opaque.
    clear[2].assign(16 * 10, false);
    frames[2].SetFrameDelay(12);

    CxImageGIF codec;
    const std::vector<uint8_t> bytes = EncodeAnimation(codec, frames, local);
    ASSERT_FALSE(bytes.empty()) << codec.GetLastError();
    std::vector<std::vector<RgbQuad>> palettes;
    for (size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      const CxImage back = LoadFrame(bytes, static_cast<int32_t>(i));
      ASSERT_TRUE(back.IsValid());
      EXPECT_EQ(back.GetBpp(), 8u);
      EXPECT_EQ(back.GetFrameDelay(), frames[i].GetFrameDelay());
      // 22 dB stands for a root mean square error of about 20 levels per channel: 255 / 10^(22 /
      // 20) = 20.3.
      EXPECT_GT(OpaquePsnr(frames[i], back, clear[i]), 22.0);
      const bool anyClear = i < 2;
      ASSERT_EQ(back.GetTransIndex() >= 0, anyClear);
      // The comparison works both ways: clear pixels must hold the transparent index, and no
      // opaque pixel may be mapped to it, or it would vanish on display.
      for (uint32_t y = 0; y < back.GetHeight(); ++y)
        for (uint32_t x = 0; x < back.GetWidth(); ++x)
          ASSERT_EQ(back.GetPixelIndex(x, y) == back.GetTransIndex(),
                    clear[i][y * back.GetWidth() + x])
              << x << "," << y;
      // Frame 0 gets its transparency from alpha and names no colour, so the decoded transparent
      // colour is known for frame 1 alone.
      if (i == 1) {
        EXPECT_EQ(back.GetTransColor(), key);
      }
      palettes.push_back(PaletteOf(back));
    }
    // One palette for all; only the transparent entry shows each frame's colour.
    if (!local) {
      // A negative index would become a huge size_t here, and at() would then throw instead of
      // writing outside the palette.
      const auto reserved = static_cast<size_t>(LoadFrame(bytes, 0).GetTransIndex());
      for (std::vector<RgbQuad>& p : palettes) p.at(reserved) = RgbQuad{};
      EXPECT_EQ(palettes[1], palettes[0]);
      EXPECT_EQ(palettes[2], palettes[0]);
    }
  }
}

TEST(GifAnimation, MemoryAndFileStreamsGetTheSameBytes) {
  std::vector<CxImage> frames = PaletteAnimation();
  std::vector<CxImage*> table;
  // The encoder takes an array of pointers. These point into frames, so that vector must not be
  // resized while they are in use.
  for (CxImage& f : frames) table.push_back(&f);
  CxImageGIF codec;
  codec.SetLoops(0);
  codec.SetComment("same");
  CxMemFile mem;
  ASSERT_TRUE(codec.Encode(mem, table.data(), 4, false));
  TempDir dir;
  const std::string path = dir.File("out.gif");
  {
    // The stream's lifetime ends with this block, before the file is read back.
    CxIOFile file;
    ASSERT_TRUE(file.Open(path, "wb"));
    ASSERT_TRUE(codec.Encode(file, table.data(), 4, false));
  }
  EXPECT_EQ(ReadFileBytes(path), mem.TakeBuffer());
}

TEST(GifAnimation, FrameTablesItCannotWriteFailCleanly) {
  // One frame above the limit: the end of the test encodes 512 of these same frames successfully.
  std::vector<CxImage> many(513, MakePaletteImage(1, 1, 1));
  std::vector<CxImage*> table;
  for (CxImage& f : many) table.push_back(&f);
  CxImage empty;
  CxImage offscreen = MakePaletteImage(2, 2, 4);
  offscreen.SetOffset(-1, 0);
  CxImage wide = MakePaletteImage(2, 2, 4);
  // 65534 + 2 = 65536, one more than the 16-bit screen width of a GIF can hold.
  wide.SetOffset(65534, 0);
  CxImage* const emptyTable[] = {table[0], &empty};
  CxImage* const offscreenTable[] = {&offscreen};
  CxImage* const wideTable[] = {&wide};
  CxImage* const nullTable[] = {table[0], nullptr};
  const struct {
    const char* name;
    CxImage* const* frames;
    int count;
  } cases[] = {{"513 frames", table.data(), 513},        {"no frames", table.data(), 0},
               {"an empty frame", emptyTable, 2},        {"a missing frame", nullTable, 2},
               {"a negative offset", offscreenTable, 1}, {"beyond 65535", wideTable, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CxImageGIF codec;
    CxMemFile out;
    EXPECT_FALSE(codec.Encode(out, c.frames, c.count, false));
    EXPECT_FALSE(codec.GetLastError().empty());
  }
  CxImageGIF codec;
  CxMemFile out;
  // The same table without its last entry is accepted, so it was the count alone that made 513
  // frames fail.
  ASSERT_TRUE(codec.Encode(out, table.data(), 512, false));
  const std::vector<uint8_t> bytes = out.TakeBuffer();
  EXPECT_EQ(LoadFrame(bytes, 511).GetNumFrames(), 512);
}

}  // namespace
