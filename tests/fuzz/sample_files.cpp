/*
 * Builds small valid image files in memory, in many variants per format, for tests and seed
 * corpora. MakeSampleFiles walks one table of variants per older format and hands each entry to
 * that format's writer; the newer formats come straight from fixture functions around their
 * libraries. The writers take their sample values from Level, a pure function of position and
 * channel, so equal arguments give equal pixels, and most pack rows with PackRow before a library
 * wrapper or a hand-written layout turns them into a file. The name, format and expected size are
 * stored beside the bytes, so a changed dimension has to be changed in both places.
 * FlatProgressiveJpeg reuses the JPEG writer for one file outside the list.
 */
#include "sample_files.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "giflib_files.h"
#include "handmade_files.h"
#include "image/dib_types.h"
#include "image/image_format_type.h"
#include "libjpeg_files.h"
#include "libpng_files.h"
#include "libtiff_files.h"
#include "modern_format_files.h"
#include "test_images.h"

namespace {

// Varied sample values: gradients, a checker of small squares and an edge.
uint8_t Level(uint32_t x, uint32_t y, uint32_t channel) {
  // The sum wraps modulo 256. The XOR term adds 0 or 76 and flips every 4 pixels in either
  // direction, which makes the checker; the last term puts an edge along the diagonal. Level(5, 2,
  // 1) is 35 + 26 + 71 + 76 + 40 = 248.
  return static_cast<uint8_t>(x * 7 + y * 13 + channel * 71 + ((x ^ y) & 4) * 19 +
                              (x > y ? 40 : 0));
}

// Packs width values of bits each into a row (see PackSamples), padded with
// zero bytes to a multiple of `align`.
Bytes PackRow(uint32_t width, uint32_t bits, const std::function<uint32_t(uint32_t)>& value,
              size_t align, std::endian order = std::endian::little) {
  std::vector<uint32_t> values(width);
  for (uint32_t x = 0; x < width; ++x) values[x] = value(x);
  Bytes row = PackSamples(values, bits, order);
  // Rounds the length up to the next multiple of align: a 57-byte row becomes 60 with align 4, and
  // stays 57 with align 1.
  row.resize((row.size() + align - 1) / align * align, 0);
  return row;
}

// --- JPEG (libjpeg) -----------------------------------------------------------

struct JpegVariant {
  // Becomes part of the sample's name. It must not hold a dot: make_seeds cuts the name at the
  // first one, so two samples alike up to there would overwrite each other's seed.
  const char* name;
  int components;  // 1 grey, 3 RGB, 4 CMYK
  // The colour space within the file; components counts the samples per pixel that WriteJpeg
  // generates and has to fit it, as 4 does for both CMYK and YCCK.
  J_COLOR_SPACE stored;
  bool progressive = false;
  bool arithmetic = false;
  bool fullChroma = false;  // 4:4:4 instead of 4:2:0
  int restartRows = 0;
  bool flat = false;  // one grey level everywhere
};

Bytes WriteJpeg(const JpegVariant& v, uint32_t width, uint32_t height) {
  JpegSamples samples{width, height, v.components, {}};
  // Samples are interleaved: all components of a pixel, then the next pixel, rows from the top. A
  // 37 x 27 RGB image gives 2997 values.
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int k = 0; k < v.components; ++k)
        samples.data.push_back(v.flat ? 128 : Level(x, y, static_cast<uint32_t>(k)));
  return WriteJpegWithLibjpeg(samples, {.space = v.stored,
                                        .progressive = v.progressive,
                                        .arithmetic = v.arithmetic,
                                        .fullChroma = v.fullChroma,
                                        .restartRows = v.restartRows,
                                        .quality = 80});
}

// --- PNG (libpng) -------------------------------------------------------------

struct PngVariant {
  const char* name;
  int colourType;
  // Bits per sample, not per pixel: RGBA at depth 16 takes 64 bits a pixel.
  int depth;
  bool interlaced = false;
  // 0 means no palette. Otherwise it may not exceed 2 to the power of depth, and it also bounds
  // the indices written into the rows.
  int paletteSize = 0;
  bool transparency = false;  // tRNS: partly transparent palette, or one colour
};

Bytes WritePng(const PngVariant& v, uint32_t width, uint32_t height) {
  const int channels = PngChannels(v.colourType);
  // With a palette the range is its size, so no pixel refers to a missing entry: 11 colours at
  // depth 4 give indices 0 to 10. Depth 16 is capped at 256 here because its rows take the branch
  // without range, and only the grey key colour still uses it.
  const uint32_t range =
      v.paletteSize ? static_cast<uint32_t>(v.paletteSize) : 1u << std::min(v.depth, 8);
  LibpngFile file{.width = width,
                  .height = height,
                  .colourType = v.colourType,
                  .bitDepth = v.depth,
                  .interlaced = v.interlaced};
  for (uint32_t y = 0; y < height; ++y) {
    const auto bits = static_cast<uint32_t>(v.depth);
    // The row is packed as width * channels samples, with i split back into pixel and channel: for
    // RGB, i = 7 is channel 1 of pixel 2. PNG stores 16-bit samples high byte first, hence the
    // big-endian order, and rows end at a whole byte, hence align 1.
    file.rows.push_back(PackRow(
        width * channels, bits,
        [&](uint32_t i) {
          const uint32_t x = i / channels, c = i % channels;
          // The product is taken before the XOR. Times 257 repeats the byte in both halves and x
          // then changes the low one: level 0xC8 at x = 5 gives 0xC8CD. The two bytes thus differ,
          // so a reader that takes the wrong one gives other pixels.
          if (bits == 16) return Level(x, y, c) * 257u ^ x;
          return static_cast<uint32_t>(Level(x, y, c)) % range;
        },
        1, std::endian::big));
  }
  // The products wrap modulo 256. As 37 is odd, no two entries of a palette of up to 256 share a
  // red value.
  for (int i = 0; i < v.paletteSize; ++i) {
    file.palette.push_back(png_color{static_cast<png_byte>(i * 37 + 11),
                                     static_cast<png_byte>(255 - i * 53),
                                     static_cast<png_byte>(i * 91 + 7)});
    // Alpha rises from 0 at the first entry to 255 at the last; of 11 entries, entry 5 gets 127.
    // The max avoids a division by zero for a palette of one colour.
    if (v.transparency)
      file.paletteAlpha.push_back(static_cast<png_byte>(i * 255 / std::max(1, v.paletteSize - 1)));
  }
  // Without a palette, transparency is one key colour, taken from the pixel at (0, 0) so that at
  // least that pixel matches. For 8-bit RGB it is 0, 71, 142; in 16-bit grey both the key and the
  // pixel are 0.
  if (v.transparency && !v.paletteSize) {
    png_color_16 colour{};
    colour.gray = static_cast<png_uint_16>(Level(0, 0, 0) % range);
    colour.red = Level(0, 0, 0);
    colour.green = Level(0, 0, 1);
    colour.blue = Level(0, 0, 2);
    file.keyColour = colour;
  }
  return WritePngWithLibpng(file);
}

// --- TIFF (libtiff) -----------------------------------------------------------

struct TiffVariant {
  const char* name;
  LibtiffPage page;  // all but the size, the colour map and the pixels
  bool bigEndian = false;
  int pages = 1;
};

// Completes the variant's template for one page: size, colour map and a callback that produces the
// pixels on request.
LibtiffPage TiffPage(const TiffVariant& v, uint32_t width, uint32_t height) {
  LibtiffPage page = v.page;
  page.width = width;
  page.height = height;
  page.rowByRow = true;
  if (page.photometric == PHOTOMETRIC_PALETTE) {
    // A TIFF colour map has an entry for each value the sample can take, 4 for 2 bits, and its
    // components are 16 bits wide. In the green line the remainder is taken before the
    // subtraction, so it cannot go below 0.
    const size_t n = size_t{1} << page.bits;
    for (size_t i = 0; i < n; ++i) {
      page.red.push_back(static_cast<uint16_t>(i * 4099 % 65536));
      page.green.push_back(static_cast<uint16_t>(65535 - i * 2053 % 65536));
      page.blue.push_back(static_cast<uint16_t>(i * 997 % 65536));
    }
  }
  const uint16_t bits = page.bits;
  // Separate planes hold one sample per pixel in a row, otherwise a row interleaves all of them.
  // The callback's sample number s is right in both cases: with one sample per plane the remainder
  // is 0 and s is the plane itself.
  const uint16_t perPlane = page.planar == PLANARCONFIG_SEPARATE ? 1 : page.samples;
  // Level never exceeds 255, so a mask is needed only below 8 bits: at 4 bits, level 248 becomes
  // 248 & 15 = 8.
  const uint32_t sampleMax = bits >= 8 ? 0xFFFFFFFFu : (1u << bits) - 1;
  // Captures by value because the callback is kept in the returned page and runs after this
  // function's locals are gone.
  page.pixels = [=](uint16_t plane, uint32_t x0, uint32_t y, uint32_t count) {
    return PackRow(
        count * perPlane, bits,
        [&](uint32_t i) {
          const uint32_t x = x0 + i / perPlane, s = plane + i % perPlane;
          // Tiles reach past the image and their excess is filled with 0. At 35 x 27 with tiles of
          // 16, the third tile column covers x = 32 to 47, of which 35 to 47 are padding.
          const uint32_t level = x < width && y < height ? Level(x, y, s) : 0;
          // The 16-bit samples are packed in the machine's own order, as libtiff expects them; it
          // swaps bytes itself when the file has the other order.
          return bits == 16 ? level * 257u : level & sampleMax;
        },
        1, std::endian::native);
  };
  return page;
}

Bytes WriteTiff(const TiffVariant& v, uint32_t width, uint32_t height) {
  // Later pages shrink, so a reader that takes the wrong page shows by its size: 35 x 27, then 30
  // x 24 and 25 x 21. The sizes are unsigned, so the page count must stay low enough that neither
  // reaches 0.
  std::vector<LibtiffPage> pages;
  for (int page = 0; page < v.pages; ++page)
    pages.push_back(TiffPage(v, width - 5 * page, height - 3 * page));
  return WriteTiffWithLibtiff(pages, v.bigEndian);
}

// --- GIF (giflib) -------------------------------------------------------------

struct GifFrame {
  uint16_t width, height, left, top;
  // A power of two from 2 to 256, since GIF stores a table's size as an exponent.
  int colours;  // size of the frame's table
  // When false the frame uses the global table, which is built with the first frame's colour
  // count; the frame's own colours must then not be more than that.
  bool localTable;
  bool interlaced = false;
  // In hundredths of a second, GIF's unit.
  int delay = 0;
  int transIndex = NO_TRANSPARENT_COLOR;
  int disposal = DISPOSAL_UNSPECIFIED;
};

struct GifVariant {
  const char* name;
  std::vector<GifFrame> frames;
  bool loop = false;
  const char* comment = nullptr;
  // Also decides whether frames get a control block with delay, disposal and transparency, which
  // GIF87a does not have. A variant that turns it off should leave those fields at their defaults.
  bool gif89 = true;
};

// The seed shifts red by itself and blue by three times itself, so tables with different seeds
// differ from the first entry on: seed 0 starts with 0, 255, 0 and seed 17 with 17, 255, 51.
std::vector<RgbQuad> ColourTable(int colours, int seed) {
  std::vector<RgbQuad> table;
  for (int i = 0; i < colours; ++i) {
    RgbQuad c{};
    c.rgbRed = static_cast<uint8_t>(i * 41 + seed);
    c.rgbGreen = static_cast<uint8_t>(255 - i * 29);
    c.rgbBlue = static_cast<uint8_t>(i * 67 + 3 * seed);
    table.push_back(c);
  }
  return table;
}

Bytes WriteGif(const GifVariant& v) {
  // Reads the first frame for the global table, so a variant needs at least one frame. A loop
  // count of 0 means repeat forever.
  GiflibFile file{.globalTable = ColourTable(v.frames[0].colours, 0),
                  .gif89 = v.gif89,
                  .loops = v.loop ? 0 : -1};
  if (v.comment) file.comments.emplace_back(v.comment);
  // Counts the local tables so far. It picks the colours of a local table and, as Level's channel,
  // shifts the pixel pattern too, so the frame has to be set up, which raises it, before its
  // indices are computed.
  int seed = 0;
  for (const GifFrame& f : v.frames) {
    // The canvas grows to hold the frame at its offset: 12 pixels at left 5 need 17.
    // MakeSampleFiles works out the expected size by the same rule.
    file.width = std::max<uint16_t>(file.width, static_cast<uint16_t>(f.left + f.width));
    file.height = std::max<uint16_t>(file.height, static_cast<uint16_t>(f.top + f.height));
    GiflibFrame frame{
        .left = f.left,
        .top = f.top,
        .width = f.width,
        .height = f.height,
        .localTable = f.localTable ? ColourTable(f.colours, ++seed * 17) : std::vector<RgbQuad>(),
        .interlaced = f.interlaced,
        .control = v.gif89,
        .disposal = f.disposal,
        .delay = f.delay,
        .transIndex = f.transIndex};
    for (uint32_t y = 0; y < f.height; ++y)
      for (uint32_t x = 0; x < f.width; ++x)
        frame.indices.push_back(
            static_cast<uint8_t>(Level(x, y, static_cast<uint32_t>(seed)) % f.colours));
    file.frames.push_back(std::move(frame));
  }
  return WriteGifWithGiflib(file);
}

// --- BMP (by hand) --------------------------------------------------------------

// Colours that differ in every channel.
std::vector<RgbQuad> BmpPalette(uint32_t entries) {
  std::vector<RgbQuad> palette(entries);
  for (uint32_t i = 0; i < entries; ++i) {
    palette[i].rgbBlue = static_cast<uint8_t>(i * 53);
    palette[i].rgbGreen = static_cast<uint8_t>(255 - i * 7);
    palette[i].rgbRed = static_cast<uint8_t>(i * 131);
  }
  return palette;
}

// A channel's 8-bit value placed into its mask.
uint32_t IntoMask(uint8_t value, uint32_t mask) {
  // An empty mask has no lowest set bit, and the search below would not end.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  int bits = 0;
  while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
  // Narrow masks keep the value's high bits, wide ones get zeros below it. 200 into 0x07E0 (shift
  // 5, 6 bits) is 200 >> 2 = 50, placed as 0x0640; into a 10-bit mask it is 200 << 2 = 800. Only
  // the first run of set bits is measured, so a mask must be contiguous.
  const uint32_t scaled =
      bits >= 8 ? static_cast<uint32_t>(value) << (bits - 8) : value >> (8 - bits);
  return (scaled << shift) & mask;
}

// The header's file, with clrUsed palette entries and rows of varied
// values in its depth.
Bytes UncompressedBmp(BmpLayout b) {
  // A local copy, so that the default masks serve only to place the channels and b.masks stays
  // empty for the header.
  std::vector<uint32_t> masks = b.masks;
  // Without bit fields 16 and 32 bits are 5-5-5 and 8-8-8.
  if (b.compression == 0 && b.bitCount == 16) masks = {0x7C00, 0x03E0, 0x001F};
  if (b.compression == 0 && b.bitCount == 32) masks = {0xFF0000, 0xFF00, 0xFF};
  const auto width = static_cast<uint32_t>(b.width);
  // A negative height marks a top-down file. Rows are appended in the order of r either way, so r
  // = 0 is the top row there and the bottom row when the height is positive.
  const uint32_t rows = static_cast<uint32_t>(b.height < 0 ? -b.height : b.height);
  for (uint32_t r = 0; r < rows; ++r) {
    // BMP rows fill whole groups of 4 bytes: 19 pixels of 24 bits take 57 bytes and are padded to
    // 60.
    const Bytes row = PackRow(
        width, b.bitCount,
        [&](uint32_t x) -> uint32_t {
          // Keeps the index within the palette; clrUsed must not be 0 at 8 bits or fewer, or this
          // divides by zero.
          if (b.bitCount <= 8) return Level(x, r, 0) % b.clrUsed;
          // Red goes into the high byte, so the little-endian packing writes blue, green, red, the
          // order of BMP.
          if (b.bitCount == 24) return Level(x, r, 2) | Level(x, r, 1) << 8 | Level(x, r, 0) << 16;
          uint32_t v = 0;
          for (uint32_t c = 0; c < masks.size(); ++c) v |= IntoMask(Level(x, r, c), masks[c]);
          return v;
        },
        4);
    b.pixels.insert(b.pixels.end(), row.begin(), row.end());
  }
  b.palette = BmpPalette(b.clrUsed);
  return MakeBmp(b);
}

// RLE8 or RLE4 (20 x 6): per row a run, an absolute run and a second run;
// one row ends early with a delta, the last with the end-of-bitmap code.
Bytes RleBmp(bool nibbles) {
  BmpLayout b{.width = 20,
              .height = 6,
              .bitCount = static_cast<uint16_t>(nibbles ? 4 : 8),
              .compression = nibbles ? 2u : 1u,
              .clrUsed = nibbles ? 16u : 64u};
  b.palette = BmpPalette(b.clrUsed);
  Bytes& data = b.pixels;
  for (uint32_t y = 0; y < 6; ++y) {
    // In RLE4 a byte holds two pixels, and times 17 repeats the index in both halves, so the run
    // has one colour: 3 gives 0x33. RLE8 indices stay below the 64 palette entries.
    const auto value = [&](uint32_t k) {
      return static_cast<uint8_t>(nibbles ? (k % 16) * 17 : k % 64);
    };
    data.insert(data.end(), {6, value(y * 3 + 1)});
    if (y == 2) {
      data.insert(data.end(), {0, 2, 3, 1});  // delta: 3 right, 1 up
      continue;
    }
    // A zero byte followed by 3 or more starts an absolute run of that many pixels; 0, 1 and 2 in
    // its place are the codes for end of line, end of bitmap and delta.
    data.insert(data.end(), {0, 5});
    // Five literal pixels take three bytes in RLE4, with the last half unused, and five in RLE8.
    // Absolute runs are padded to an even length, hence the final 0 in both.
    const Bytes literal = nibbles ? Bytes{0x12, 0x34, 0x50, 0}
                                  : Bytes{value(7), value(9), value(11), value(13), value(15), 0};
    data.insert(data.end(), literal.begin(), literal.end());
    data.insert(data.end(), {9, value(y + 40)});
    data.insert(data.end(), {0, static_cast<uint8_t>(y == 5 ? 1 : 0)});
  }
  return MakeBmp(b);
}

// --- PCX (by hand) --------------------------------------------------------------

struct PcxVariant {
  const char* name;
  uint8_t version;
  uint8_t encoding;  // 0 none, 1 run-length
  uint8_t bits;      // per pixel and plane
  uint8_t planes;
  bool endPalette = false;
};

// Colours made of consecutive bytes: red, green and blue of entry i are
// the values of bytes 3i, 3i + 1 and 3i + 2 of the sequence.
std::vector<RgbQuad> BytePalette(uint32_t entries, uint32_t step, uint32_t first) {
  std::vector<RgbQuad> palette(entries);
  for (uint32_t i = 0; i < entries; ++i) {
    // Values wrap modulo 256. With step 29 and first 5, entry 1 is made of bytes 3, 4 and 5: 92,
    // 121 and 150.
    palette[i].rgbRed = static_cast<uint8_t>(3 * i * step + first);
    palette[i].rgbGreen = static_cast<uint8_t>((3 * i + 1) * step + first);
    palette[i].rgbBlue = static_cast<uint8_t>((3 * i + 2) * step + first);
  }
  return palette;
}

Bytes SamplePcx(const PcxVariant& v, uint16_t width, uint16_t height) {
  // Bytes of one plane's line, rounded up to whole bytes and then to an even count: 27 pixels take
  // 28 bytes at 8 bits, 8 at 2 bits and 4 at 1 bit.
  const auto bytesPerLine =
      static_cast<uint16_t>(((width * v.bits + 7) / 8 + 1) / 2 * 2);  // even, as writers keep it
  // The header holds the last column and row, not the size, so width and height must be at least
  // 1.
  PcxLayout layout{.version = v.version,
                   .encoding = v.encoding,
                   .bits = v.bits,
                   .planes = v.planes,
                   .xMax = static_cast<uint16_t>(width - 1),
                   .yMax = static_cast<uint16_t>(height - 1),
                   .bytesPerLine = bytesPerLine,
                   .headerPalette = BytePalette(16, 29, 5)};
  // The planes of a line follow one another before the next line starts, and each is padded to
  // bytesPerLine and coded by a call of its own.
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t p = 0; p < v.planes; ++p) {
      Bytes line = PackRow(
          width, v.bits, [&](uint32_t x) { return Level(x, y, p); }, 1);
      line.resize(bytesPerLine, 0);
      if (v.encoding == 1)
        PutPcxRuns(layout.data, line);
      else
        layout.data.insert(layout.data.end(), line.begin(), line.end());
    }
  if (v.endPalette) layout.tail = PcxEndPalette(BytePalette(256, 7, 0));
  return MakePcx(layout);
}

}  // namespace

std::vector<SampleFile> MakeSampleFiles() {
  std::vector<SampleFile> files;
  // A writer that returns no bytes leaves its sample out, so callers cannot count on a fixed
  // number of files or on a given name. The size passed in is the one a decoder should report.
  auto add = [&](std::string name, uint32_t type, uint32_t width, uint32_t height, Bytes bytes) {
    if (!bytes.empty()) files.push_back({std::move(name), type, width, height, std::move(bytes)});
  };

  const JpegVariant jpegs[] = {
      {"baseline", 3, JCS_YCbCr},
      {"progressive", 3, JCS_YCbCr, true},
      {"grey", 1, JCS_GRAYSCALE},
      {"grey-progressive", 1, JCS_GRAYSCALE, true},
      {"cmyk", 4, JCS_CMYK},
      {"ycck", 4, JCS_YCCK},
      {"rgb-444-restarts", 3, JCS_RGB, false, false, true, 1},
      {"arithmetic", 3, JCS_YCbCr, false, true},
      {"arithmetic-progressive", 3, JCS_YCbCr, true, true},
  };
  // Neither side is a multiple of 8 or 16, so the blocks at the right and bottom edges are only
  // partly covered by the image.
  for (const JpegVariant& v : jpegs)
    add(std::string("jpeg-") + v.name + ".jpg", kFormatJpeg, 37, 27, WriteJpeg(v, 37, 27));

  // Palettes of 3, 11 and 200 colours are smaller than their depths allow (4, 16 and 256), so
  // readers meet tables that are not full.
  const PngVariant pngs[] = {
      {"grey1", PNG_COLOR_TYPE_GRAY, 1},
      {"grey2", PNG_COLOR_TYPE_GRAY, 2},
      {"grey4-trns", PNG_COLOR_TYPE_GRAY, 4, false, 0, true},
      {"grey8", PNG_COLOR_TYPE_GRAY, 8},
      {"grey16-trns", PNG_COLOR_TYPE_GRAY, 16, false, 0, true},
      {"grey-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"grey-alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
      {"rgb8", PNG_COLOR_TYPE_RGB, 8},
      {"rgb8-trns", PNG_COLOR_TYPE_RGB, 8, false, 0, true},
      {"rgb16-interlaced", PNG_COLOR_TYPE_RGB, 16, true},
      {"rgba8-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
      {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {"palette1", PNG_COLOR_TYPE_PALETTE, 1, false, 2},
      {"palette2-interlaced", PNG_COLOR_TYPE_PALETTE, 2, true, 3},
      {"palette4-trns", PNG_COLOR_TYPE_PALETTE, 4, false, 11, true},
      {"palette8-trns", PNG_COLOR_TYPE_PALETTE, 8, false, 200, true},
  };
  for (const PngVariant& v : pngs)
    add(std::string("png-") + v.name + ".png", kFormatPng, 29, 19, WritePng(v, 29, 19));

  constexpr uint16_t kBlack = PHOTOMETRIC_MINISBLACK, kWhite = PHOTOMETRIC_MINISWHITE,
                     kPalette = PHOTOMETRIC_PALETTE;
  constexpr uint16_t kLzw = COMPRESSION_LZW, kSeparate = PLANARCONFIG_SEPARATE;
  // RGB, 8 bits, uncompressed, in strips of 7 rows unless said otherwise.
  const TiffVariant tiffs[] = {
      {"rgb", {}},
      {"rgb-lzw-predictor", {.compression = kLzw, .predictor = 2, .rowsPerStrip = 5}},
      {"rgb-deflate-bigendian", {.compression = COMPRESSION_ADOBE_DEFLATE}, true},
      {"rgb-tiled", {.compression = kLzw, .tileWidth = 16, .tileLength = 16}},
      {"rgb-planar", {.compression = COMPRESSION_PACKBITS, .planar = kSeparate}},
      {"rgb16", {.bits = 16}},
      {"rgba-associated",
       {.samples = 4, .compression = kLzw, .extraSample = EXTRASAMPLE_ASSOCALPHA}},
      {"grey-alpha-planar-tiled",
       {.photometric = kBlack,
        .samples = 2,
        .planar = kSeparate,
        .extraSample = EXTRASAMPLE_UNASSALPHA,
        .tileWidth = 16,
        .tileLength = 16}},
      {"grey4", {.photometric = kBlack, .samples = 1, .bits = 4}},
      {"grey16-minwhite", {.photometric = kWhite, .samples = 1, .bits = 16}},
      {"bilevel-g4",
       {.photometric = kWhite,
        .samples = 1,
        .bits = 1,
        .compression = COMPRESSION_CCITTFAX4,
        .rowsPerStrip = 27}},
      {"palette2", {.photometric = kPalette, .samples = 1, .bits = 2}},
      {"palette8-pages", {.photometric = kPalette, .samples = 1, .compression = kLzw}, false, 3},
      {"ycbcr-jpeg",
       {.photometric = PHOTOMETRIC_YCBCR,
        .compression = COMPRESSION_JPEG,
        .jpegQuality = 80,
        .rowsPerStrip = 16}},
      {"cmyk", {.photometric = PHOTOMETRIC_SEPARATED, .samples = 4}},
  };
  // The size leaves partial tiles and short last strips: 27 rows in strips of 5 end with one of 2.
  // For the file with several pages it is the size of the first.
  for (const TiffVariant& v : tiffs)
    add(std::string("tiff-") + v.name + ".tif", kFormatTiff, 35, 27, WriteTiff(v, 35, 27));

  const GifVariant gifs[] = {
      {"still", {{23, 17, 0, 0, 256, false}}},
      {"bilevel-87a", {{23, 17, 0, 0, 2, false}}, false, nullptr, false},
      {"interlaced", {{21, 19, 0, 0, 16, false, true}}},
      {"animation",
       {{24, 18, 0, 0, 64, false, false, 10, NO_TRANSPARENT_COLOR, DISPOSE_DO_NOT},
        {12, 9, 5, 4, 16, true, false, 20, 3, DISPOSE_BACKGROUND},
        {24, 18, 0, 0, 4, true, true, 0, 1, DISPOSE_PREVIOUS}},
       true,
       "made by giflib"},
  };
  for (const GifVariant& v : gifs) {
    // The expected size is that of the canvas all frames fit in, not of one frame.
    uint32_t width = 0, height = 0;
    for (const GifFrame& f : v.frames) {
      width = std::max<uint32_t>(width, f.left + f.width);
      height = std::max<uint32_t>(height, f.top + f.height);
    }
    add(std::string("gif-") + v.name + ".gif", kFormatGif, width, height, WriteGif(v));
  }

  // Every header here must be 19 wide and 7 or -7 high, since the loop below passes that size on
  // by itself. Compression 3 stands for bit fields and 6 for bit fields with alpha, and their
  // masks are listed red, green, blue, alpha. The 12-byte OS/2 header has no field for a colour
  // count, so its 8-bit file carries all 256.
  const struct {
    const char* name;
    BmpLayout header;
  } bmps[] = {
      {"1bit", {.width = 19, .height = 7, .bitCount = 1, .clrUsed = 2}},
      {"4bit", {.width = 19, .height = 7, .bitCount = 4, .clrUsed = 16}},
      {"8bit-few-colours", {.width = 19, .height = 7, .bitCount = 8, .clrUsed = 40}},
      {"24bit-top-down", {.width = 19, .height = -7, .bitCount = 24}},
      {"16bit-555", {.width = 19, .height = 7, .bitCount = 16}},
      {"16bit-565",
       {.width = 19,
        .height = 7,
        .bitCount = 16,
        .compression = 3,
        .masks = {0xF800, 0x07E0, 0x001F}}},
      {"32bit", {.width = 19, .height = 7, .bitCount = 32}},
      {"32bit-10bit-fields",
       {.headerSize = 52,
        .width = 19,
        .height = 7,
        .bitCount = 32,
        .compression = 3,
        .masks = {0x3FF00000, 0x000FFC00, 0x000003FF}}},
      {"32bit-alpha-v5",
       {.headerSize = 124,
        .width = 19,
        .height = 7,
        .bitCount = 32,
        .compression = 3,
        .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}}},
      {"16bit-alpha-fields",
       {.width = 19,
        .height = 7,
        .bitCount = 16,
        .compression = 6,
        .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}}},
      {"8bit-v4", {.headerSize = 108, .width = 19, .height = 7, .bitCount = 8, .clrUsed = 256}},
      {"8bit-v3-alpha",
       {.headerSize = 56, .width = 19, .height = 7, .bitCount = 8, .clrUsed = 100}},
      {"os2-8bit", {.headerSize = 12, .width = 19, .height = 7, .bitCount = 8, .clrUsed = 256}},
      {"os2-24bit", {.headerSize = 12, .width = 19, .height = 7, .bitCount = 24}},
  };
  for (const auto& b : bmps)
    add(std::string("bmp-") + b.name + ".bmp", kFormatBmp, 19, 7, UncompressedBmp(b.header));
  add("bmp-rle8.bmp", kFormatBmp, 20, 6, RleBmp(false));
  add("bmp-rle4.bmp", kFormatBmp, 20, 6, RleBmp(true));

  const PcxVariant pcxs[] = {
      // name, version, encoding, bits, planes, end palette
      {"mono", 5, 1, 1, 1},           {"ega-planes", 2, 1, 1, 4},
      {"cga-2bit", 5, 1, 2, 1},       {"4bit", 5, 1, 4, 1},
      {"8bit", 5, 1, 8, 1, true},     {"8bit-no-palette-v3", 3, 1, 8, 1},
      {"8bit-raw", 5, 0, 8, 1, true}, {"24bit", 5, 1, 8, 3},
      {"32bit", 5, 1, 8, 4},
  };
  for (const PcxVariant& v : pcxs)
    add(std::string("pcx-") + v.name + ".pcx", kFormatPcx, 27, 13, SamplePcx(v, 27, 13));

  // The newer formats as their libraries write them: with alpha, metadata
  // and a profile where the format holds them, and an animation.
  CxImage picture = MakePlasma(21, 13, 6);
  // Copied before alpha is added, so picture stays opaque for the files without alpha.
  CxImage withAlpha = picture;
  withAlpha.AlphaCreate();
  // Alpha rises from 0 at the left to 240 at x = 20, so it does not wrap at this width.
  for (uint32_t y = 0; y < 13; ++y)
    for (uint32_t x = 0; x < 21; ++x) withAlpha.AlphaScanLine(y)[x] = static_cast<uint8_t>(12 * x);
  const FixtureMetadata tagged{{}, SmallExif(6), SmallXmp()};
  add("webp-lossy.webp", kFormatWebp, 21, 13, LibwebpFile(picture, Compression::Lossy, tagged));
  add("webp-lossless-alpha.webp", kFormatWebp, 21, 13,
      LibwebpFile(withAlpha, Compression::Lossless));
  add("webp-animation.webp", kFormatWebp, 21, 13,
      LibwebpAnimation({picture, withAlpha, MakePlasma(21, 13, 7)}, {50, 100, 0}, 2));
  add("heif-heic.heic", kFormatHeif, 21, 13, LibheifHeicFile(picture, tagged));
  add("heif-heic-alpha.heic", kFormatHeif, 21, 13, LibheifHeicFile(withAlpha));
  // Shown turned: libavif writes the EXIF orientation 6 as the container's
  // rotation, and the JPEG XL orientation 5 transposes.
  add("avif-lossless-alpha.avif", kFormatAvif, 13, 21,
      LibavifFile(withAlpha, Compression::Lossless, tagged));
  add("avif-lossy.avif", kFormatAvif, 21, 13, LibavifFile(picture, Compression::Lossy));
  add("jxl-lossy.jxl", kFormatJxl, 21, 13, LibjxlFile(picture, Compression::Lossy, tagged));
  add("jxl-lossless-alpha.jxl", kFormatJxl, 13, 21,
      LibjxlFile(withAlpha, Compression::Lossless, {}, 5));
  return files;
}

std::vector<uint8_t> FlatProgressiveJpeg(uint32_t width, uint32_t height, bool fullChroma) {
  // With every sample at 128 the file stays tiny for its dimensions, but the samples are still
  // built in memory first, 3 bytes a pixel: 1000 x 1000 takes 3 million.
  return WriteJpeg({"flat", 3, JCS_YCbCr, true, false, fullChroma, 0, true}, width, height);
}
