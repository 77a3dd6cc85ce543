#include "sample_files.h"

#include <algorithm>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "image/dib_types.h"
#include "image/image_format_type.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Varied sample values: gradients, a checker of small squares and an edge.
uint8_t Level(uint32_t x, uint32_t y, uint32_t channel) {
  return static_cast<uint8_t>(x * 7 + y * 13 + channel * 71 + ((x ^ y) & 4) * 19 +
                              (x > y ? 40 : 0));
}

void PutLe16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutLe32(Bytes& b, uint32_t v) {
  PutLe16(b, v & 0xFFFF);
  PutLe16(b, v >> 16);
}

// Packs width values of bits each into a row, most significant bits first,
// padded with zero bytes to a multiple of `align`.
Bytes PackRow(uint32_t width, uint32_t bits, const std::function<uint32_t(uint32_t)>& value,
              size_t align) {
  Bytes row((static_cast<size_t>(width) * bits + 7) / 8, 0);
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t v = value(x);
    if (bits >= 8) {
      for (uint32_t b = 0; b < bits / 8; ++b)
        row[x * (bits / 8) + b] = static_cast<uint8_t>(v >> (8 * b));
    } else {
      const size_t bit = static_cast<size_t>(x) * bits;
      row[bit / 8] |= static_cast<uint8_t>((v & ((1u << bits) - 1)) << (8 - bits - bit % 8));
    }
  }
  row.resize((row.size() + align - 1) / align * align, 0);
  return row;
}

// --- JPEG (libjpeg) -----------------------------------------------------------

struct JpegVariant {
  const char* name;
  int components;  // 1 grey, 3 RGB, 4 CMYK
  J_COLOR_SPACE stored;
  bool progressive = false;
  bool arithmetic = false;
  bool fullChroma = false;  // 4:4:4 instead of 4:2:0
  int restartRows = 0;
  bool flat = false;  // one grey level everywhere
};

Bytes WriteJpeg(const JpegVariant& v, uint32_t width, uint32_t height) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = v.components;
  c.in_color_space = v.components == 1 ? JCS_GRAYSCALE : v.components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, v.stored);
  jpeg_set_quality(&c, 80, TRUE);
  if (v.fullChroma) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
  if (v.progressive) jpeg_simple_progression(&c);
  c.arith_code = v.arithmetic ? TRUE : FALSE;
  c.restart_in_rows = v.restartRows;
  jpeg_start_compress(&c, TRUE);
  Bytes row(static_cast<size_t>(width) * v.components);
  while (c.next_scanline < height) {
    for (uint32_t x = 0; x < width; ++x)
      for (int k = 0; k < v.components; ++k)
        row[x * v.components + k] =
            v.flat ? 128 : Level(x, c.next_scanline, static_cast<uint32_t>(k));
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  Bytes bytes(out, out + size);
  std::free(out);
  jpeg_destroy_compress(&c);
  return bytes;
}

// --- PNG (libpng) -------------------------------------------------------------

struct PngVariant {
  const char* name;
  int colourType;
  int depth;
  bool interlaced = false;
  int paletteSize = 0;
  bool transparency = false;  // tRNS: partly transparent palette, or one colour
};

int PngChannels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

void AppendPng(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

Bytes WritePng(const PngVariant& v, uint32_t width, uint32_t height) {
  const int channels = PngChannels(v.colourType);
  const uint32_t range =
      v.paletteSize ? static_cast<uint32_t>(v.paletteSize) : 1u << std::min(v.depth, 8);
  std::vector<Bytes> rows;
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t bits = static_cast<uint32_t>(v.depth);
    rows.push_back(PackRow(
        width * channels, bits,
        [&](uint32_t i) {
          const uint32_t x = i / channels, c = i % channels;
          if (bits == 16) {
            const uint32_t s = Level(x, y, c) * 257u ^ x;  // big-endian in the file
            return ((s & 0xFF) << 8) | (s >> 8);
          }
          return static_cast<uint32_t>(Level(x, y, c)) % range;
        },
        1));
  }
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_IHDR(png, info, width, height, v.depth, v.colourType,
               v.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  std::vector<png_byte> alpha;
  for (int i = 0; i < v.paletteSize; ++i) {
    palette.push_back(png_color{static_cast<png_byte>(i * 37 + 11),
                                static_cast<png_byte>(255 - i * 53),
                                static_cast<png_byte>(i * 91 + 7)});
    alpha.push_back(static_cast<png_byte>(i * 255 / std::max(1, v.paletteSize - 1)));
  }
  if (v.paletteSize) png_set_PLTE(png, info, palette.data(), v.paletteSize);
  if (v.transparency && v.paletteSize) {
    png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
  } else if (v.transparency) {
    png_color_16 colour{};
    colour.gray = static_cast<png_uint_16>(Level(0, 0, 0) % range);
    colour.red = Level(0, 0, 0);
    colour.green = Level(0, 0, 1);
    colour.blue = Level(0, 0, 2);
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  for (Bytes& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// --- TIFF (libtiff over memory) -------------------------------------------------

struct MemoryTiff {
  Bytes bytes;
  uint64_t pos = 0;

  static tmsize_t Read(thandle_t h, void* buffer, tmsize_t size) {
    auto* m = static_cast<MemoryTiff*>(h);
    const auto n = static_cast<size_t>(std::min<uint64_t>(
        static_cast<uint64_t>(size), m->pos < m->bytes.size() ? m->bytes.size() - m->pos : 0));
    std::memcpy(buffer, m->bytes.data() + m->pos, n);
    m->pos += n;
    return static_cast<tmsize_t>(n);
  }
  static tmsize_t Write(thandle_t h, void* buffer, tmsize_t size) {
    auto* m = static_cast<MemoryTiff*>(h);
    const auto n = static_cast<size_t>(size);
    if (m->pos + n > m->bytes.size()) m->bytes.resize(m->pos + n);
    std::memcpy(m->bytes.data() + m->pos, buffer, n);
    m->pos += n;
    return size;
  }
  static toff_t Seek(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<MemoryTiff*>(h);
    const uint64_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->bytes.size() : 0;
    m->pos = base + offset;
    return m->pos;
  }
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t h) { return static_cast<MemoryTiff*>(h)->bytes.size(); }
  static int Map(thandle_t, void**, toff_t*) { return 0; }
  static void Unmap(thandle_t, void*, toff_t) {}
};

struct TiffVariant {
  const char* name;
  uint16_t photometric;
  uint16_t samples;
  uint16_t bits;
  uint16_t compression = COMPRESSION_NONE;
  uint16_t planar = PLANARCONFIG_CONTIG;
  uint16_t extra = 0;  // type of one extra (alpha) sample
  uint32_t tile = 0;   // tile side; 0 for strips
  uint32_t rowsPerStrip = 7;
  bool bigEndian = false;
  uint16_t predictor = 0;
  int pages = 1;
};

void WriteTiffPage(TIFF* tif, const TiffVariant& v, uint32_t width, uint32_t height) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, v.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, v.samples);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, v.planar);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, v.compression);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, v.photometric);
  if (v.predictor) TIFFSetField(tif, TIFFTAG_PREDICTOR, v.predictor);
  if (v.extra) TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &v.extra);
  if (v.compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 80);
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  if (v.photometric == PHOTOMETRIC_PALETTE) {
    const size_t n = size_t{1} << v.bits;
    std::vector<uint16_t> r(n), g(n), b(n);
    for (size_t i = 0; i < n; ++i) {
      r[i] = static_cast<uint16_t>(i * 4099 % 65536);
      g[i] = static_cast<uint16_t>(65535 - i * 2053 % 65536);
      b[i] = static_cast<uint16_t>(i * 997 % 65536);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
  const bool separate = v.planar == PLANARCONFIG_SEPARATE;
  const uint16_t perPlane = separate ? 1 : v.samples;
  const uint16_t planes = separate ? v.samples : 1;
  const uint32_t sampleMax = v.bits >= 8 ? 0xFFFFFFFFu : (1u << v.bits) - 1;
  auto rowOf = [&](uint32_t y, uint16_t plane, uint32_t x0, uint32_t count) {
    return PackRow(
        count * perPlane, v.bits,
        [&](uint32_t i) {
          const uint32_t x = x0 + i / perPlane, s = plane + i % perPlane;
          const uint32_t level = x < width && y < height ? Level(x, y, s) : 0;
          return v.bits == 16 ? level * 257u : level & sampleMax;  // native byte order
        },
        1);
  };
  if (v.tile) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, v.tile);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, v.tile);
    for (uint16_t p = 0; p < planes; ++p)
      for (uint32_t ty = 0; ty < height; ty += v.tile)
        for (uint32_t tx = 0; tx < width; tx += v.tile) {
          Bytes tile;
          for (uint32_t r = 0; r < v.tile; ++r) {
            const Bytes row = rowOf(ty + r, p, tx, v.tile);
            tile.insert(tile.end(), row.begin(), row.end());
          }
          TIFFWriteTile(tif, tile.data(), tx, ty, 0, p);
        }
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, v.rowsPerStrip);
    for (uint16_t p = 0; p < planes; ++p)
      for (uint32_t y = 0; y < height; ++y) {
        Bytes row = rowOf(y, p, 0, width);
        TIFFWriteScanline(tif, row.data(), y, p);
      }
  }
}

Bytes WriteTiff(const TiffVariant& v, uint32_t width, uint32_t height) {
  MemoryTiff memory;
  TIFF* tif = TIFFClientOpen("sample", v.bigEndian ? "wb" : "wl", &memory, MemoryTiff::Read,
                             MemoryTiff::Write, MemoryTiff::Seek, MemoryTiff::Close,
                             MemoryTiff::Size, MemoryTiff::Map, MemoryTiff::Unmap);
  if (!tif) return {};
  for (int page = 0; page < v.pages; ++page) {
    WriteTiffPage(tif, v, width - 5 * page, height - 3 * page);
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  return memory.bytes;
}

// --- GIF (giflib) -------------------------------------------------------------

struct GifFrame {
  uint16_t width, height, left, top;
  int colours;  // size of the frame's table
  bool localTable;
  bool interlaced = false;
  int delay = 0;
  int transIndex = NO_TRANSPARENT_COLOR;
  int disposal = DISPOSAL_UNSPECIFIED;
};

struct GifVariant {
  const char* name;
  std::vector<GifFrame> frames;
  bool loop = false;
  const char* comment = nullptr;
  bool gif89 = true;
};

int AppendGif(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

ColorMapObject* MakeColourTable(int colours, int seed) {
  std::vector<GifColorType> c(static_cast<size_t>(colours));
  for (int i = 0; i < colours; ++i)
    c[static_cast<size_t>(i)] = GifColorType{static_cast<GifByteType>(i * 41 + seed),
                                             static_cast<GifByteType>(255 - i * 29),
                                             static_cast<GifByteType>(i * 67 + 3 * seed)};
  return GifMakeMapObject(colours, c.data());
}

Bytes WriteGif(const GifVariant& v) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGif, &error);
  if (!gif) return {};
  EGifSetGifVersion(gif, v.gif89);
  uint16_t screenWidth = 0, screenHeight = 0;
  for (const GifFrame& f : v.frames) {
    screenWidth = std::max<uint16_t>(screenWidth, static_cast<uint16_t>(f.left + f.width));
    screenHeight = std::max<uint16_t>(screenHeight, static_cast<uint16_t>(f.top + f.height));
  }
  ColorMapObject* global = MakeColourTable(v.frames[0].colours, 0);
  EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, global);
  if (v.loop) {
    static const GifByteType kNetscape[] = "NETSCAPE2.0";
    static const GifByteType kLoops[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, kNetscape);
    EGifPutExtensionBlock(gif, 3, kLoops);
    EGifPutExtensionTrailer(gif);
  }
  if (v.comment)
    EGifPutExtension(gif, COMMENT_EXT_FUNC_CODE, static_cast<int>(std::strlen(v.comment)),
                     v.comment);
  int seed = 0;
  for (const GifFrame& f : v.frames) {
    if (v.gif89) {
      GraphicsControlBlock gcb{f.disposal, false, f.delay, f.transIndex};
      GifByteType block[4];
      EGifGCBToExtension(&gcb, block);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    }
    ColorMapObject* local = f.localTable ? MakeColourTable(f.colours, ++seed * 17) : nullptr;
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local);
    GifFreeMapObject(local);
    // GIF89a, appendix E: interlaced rows are written in four passes.
    std::vector<uint32_t> order;
    const uint32_t starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int p = 0; p < (f.interlaced ? 4 : 1); ++p)
      for (uint32_t y = f.interlaced ? starts[p] : 0; y < f.height;
           y += f.interlaced ? steps[p] : 1)
        order.push_back(y);
    std::vector<GifPixelType> line(f.width);
    for (uint32_t y : order) {
      for (uint32_t x = 0; x < f.width; ++x)
        line[x] = static_cast<GifPixelType>(Level(x, y, static_cast<uint32_t>(seed)) % f.colours);
      EGifPutLine(gif, line.data(), f.width);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(global);
  return out;
}

// --- BMP (by hand) --------------------------------------------------------------

struct BmpHeader {
  uint32_t size = 40;  // 12 (OS/2 core), 40, 52, 56, 108 or 124
  int32_t width = 0;
  int32_t height = 0;  // negative: top-down
  uint16_t bpp = 0;
  uint32_t compression = 0;
  uint32_t masks[4] = {};  // red, green, blue, alpha of bit fields
  uint32_t colours = 0;    // palette entries written
};

// File header, info header (with the masks behind a 40-byte one for bit
// fields), palette and the pixel data as given.
Bytes MakeBmp(const BmpHeader& h, const Bytes& pixels) {
  const bool core = h.size == 12;
  const uint32_t entry = core ? 3 : 4;
  const bool fields = h.compression == 3 || h.compression == 6;
  const uint32_t maskBytes = fields && h.size == 40 ? (h.compression == 6 ? 16 : 12) : 0;
  const uint32_t offset = 14 + h.size + maskBytes + h.colours * entry;
  Bytes b = {'B', 'M'};
  PutLe32(b, offset + static_cast<uint32_t>(pixels.size()));
  PutLe32(b, 0);
  PutLe32(b, offset);
  PutLe32(b, h.size);
  if (core) {
    PutLe16(b, static_cast<uint32_t>(h.width));
    PutLe16(b, static_cast<uint32_t>(h.height));
    PutLe16(b, 1);
    PutLe16(b, h.bpp);
  } else {
    PutLe32(b, static_cast<uint32_t>(h.width));
    PutLe32(b, static_cast<uint32_t>(h.height));
    PutLe16(b, 1);
    PutLe16(b, h.bpp);
    PutLe32(b, h.compression);
    PutLe32(b, static_cast<uint32_t>(pixels.size()));
    PutLe32(b, 2835);
    PutLe32(b, 2835);
    PutLe32(b, h.colours);
    PutLe32(b, 0);
    for (uint32_t i = 0; i < (h.size - 40) / 4; ++i) PutLe32(b, i < 4 ? h.masks[i] : 0);
    for (uint32_t i = 0; i < maskBytes / 4; ++i) PutLe32(b, h.masks[i]);
  }
  for (uint32_t i = 0; i < h.colours; ++i) {
    b.push_back(static_cast<uint8_t>(i * 53));
    b.push_back(static_cast<uint8_t>(255 - i * 7));
    b.push_back(static_cast<uint8_t>(i * 131));
    if (!core) b.push_back(0);
  }
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// A channel's 8-bit value placed into its mask.
uint32_t IntoMask(uint8_t value, uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  int bits = 0;
  while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
  const uint32_t scaled =
      bits >= 8 ? static_cast<uint32_t>(value) << (bits - 8) : value >> (8 - bits);
  return (scaled << shift) & mask;
}

Bytes UncompressedBmp(BmpHeader h) {
  const bool impliedMasks = h.compression == 0 && (h.bpp == 16 || h.bpp == 32);
  const uint32_t implied16[4] = {0x7C00, 0x03E0, 0x001F, 0},
                 implied32[4] = {0xFF0000, 0xFF00, 0xFF, 0};
  if (impliedMasks) std::memcpy(h.masks, h.bpp == 16 ? implied16 : implied32, sizeof h.masks);
  const auto width = static_cast<uint32_t>(h.width);
  const uint32_t rows = static_cast<uint32_t>(h.height < 0 ? -h.height : h.height);
  Bytes pixels;
  for (uint32_t r = 0; r < rows; ++r) {
    const Bytes row = PackRow(
        width, h.bpp,
        [&](uint32_t x) -> uint32_t {
          if (h.bpp <= 8) return Level(x, r, 0) % h.colours;
          if (h.bpp == 24) return Level(x, r, 2) | Level(x, r, 1) << 8 | Level(x, r, 0) << 16;
          uint32_t v = 0;
          for (uint32_t c = 0; c < 4; ++c) v |= IntoMask(Level(x, r, c), h.masks[c]);
          return v;
        },
        4);
    pixels.insert(pixels.end(), row.begin(), row.end());
  }
  if (impliedMasks) std::memset(h.masks, 0, sizeof h.masks);
  return MakeBmp(h, pixels);
}

// RLE8 or RLE4 (20 x 6): per row a run, an absolute run and a second run;
// one row ends early with a delta, the last with the end-of-bitmap code.
Bytes RleBmp(bool nibbles) {
  BmpHeader h{.width = 20,
              .height = 6,
              .bpp = static_cast<uint16_t>(nibbles ? 4 : 8),
              .compression = nibbles ? 2u : 1u,
              .colours = nibbles ? 16u : 64u};
  Bytes data;
  for (uint32_t y = 0; y < 6; ++y) {
    const auto value = [&](uint32_t k) {
      return static_cast<uint8_t>(nibbles ? (k % 16) * 17 : k % 64);
    };
    data.insert(data.end(), {6, value(y * 3 + 1)});
    if (y == 2) {
      data.insert(data.end(), {0, 2, 3, 1});  // delta: 3 right, 1 up
      continue;
    }
    data.insert(data.end(), {0, 5});
    const Bytes literal = nibbles ? Bytes{0x12, 0x34, 0x50, 0}
                                  : Bytes{value(7), value(9), value(11), value(13), value(15), 0};
    data.insert(data.end(), literal.begin(), literal.end());
    data.insert(data.end(), {9, value(y + 40)});
    data.insert(data.end(), {0, static_cast<uint8_t>(y == 5 ? 1 : 0)});
  }
  return MakeBmp(h, data);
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

void AppendPcxRuns(const Bytes& line, Bytes& out) {
  for (size_t i = 0; i < line.size();) {
    size_t run = 1;
    while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
    if (run > 1 || line[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
    out.push_back(line[i]);
    i += run;
  }
}

Bytes MakePcx(const PcxVariant& v, uint16_t width, uint16_t height) {
  const uint32_t bytesPerLine = ((width * v.bits + 7) / 8 + 1) / 2 * 2;  // even, as writers keep it
  Bytes b(128, 0);
  b[0] = 0x0A;
  b[1] = v.version;
  b[2] = v.encoding;
  b[3] = v.bits;
  b[8] = static_cast<uint8_t>(width - 1);
  b[9] = static_cast<uint8_t>((width - 1) >> 8);
  b[10] = static_cast<uint8_t>(height - 1);
  b[11] = static_cast<uint8_t>((height - 1) >> 8);
  b[12] = b[14] = 72;
  for (int i = 0; i < 48; ++i) b[16 + static_cast<size_t>(i)] = static_cast<uint8_t>(i * 29 + 5);
  b[65] = v.planes;
  b[66] = static_cast<uint8_t>(bytesPerLine);
  b[67] = static_cast<uint8_t>(bytesPerLine >> 8);
  b[68] = 1;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t p = 0; p < v.planes; ++p) {
      Bytes line = PackRow(
          width, v.bits, [&](uint32_t x) { return Level(x, y, p); }, 1);
      line.resize(bytesPerLine, 0);
      if (v.encoding == 1)
        AppendPcxRuns(line, b);
      else
        b.insert(b.end(), line.begin(), line.end());
    }
  if (v.endPalette) {
    b.push_back(0x0C);
    for (int i = 0; i < 768; ++i) b.push_back(static_cast<uint8_t>(i * 7));
  }
  return b;
}

}  // namespace

std::vector<SampleFile> MakeSampleFiles() {
  std::vector<SampleFile> files;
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
  for (const JpegVariant& v : jpegs)
    add(std::string("jpeg-") + v.name + ".jpg", kFormatJpeg, 37, 27, WriteJpeg(v, 37, 27));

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

  constexpr uint16_t kRgb = PHOTOMETRIC_RGB, kBlack = PHOTOMETRIC_MINISBLACK,
                     kWhite = PHOTOMETRIC_MINISWHITE;
  constexpr uint16_t kLzw = COMPRESSION_LZW, kSeparate = PLANARCONFIG_SEPARATE;
  const TiffVariant tiffs[] = {
      {.name = "rgb", .photometric = kRgb, .samples = 3, .bits = 8},
      {.name = "rgb-lzw-predictor",
       .photometric = kRgb,
       .samples = 3,
       .bits = 8,
       .compression = kLzw,
       .rowsPerStrip = 5,
       .predictor = 2},
      {.name = "rgb-deflate-bigendian",
       .photometric = kRgb,
       .samples = 3,
       .bits = 8,
       .compression = COMPRESSION_ADOBE_DEFLATE,
       .bigEndian = true},
      {.name = "rgb-tiled",
       .photometric = kRgb,
       .samples = 3,
       .bits = 8,
       .compression = kLzw,
       .tile = 16},
      {.name = "rgb-planar",
       .photometric = kRgb,
       .samples = 3,
       .bits = 8,
       .compression = COMPRESSION_PACKBITS,
       .planar = kSeparate},
      {.name = "rgb16", .photometric = kRgb, .samples = 3, .bits = 16},
      {.name = "rgba-associated",
       .photometric = kRgb,
       .samples = 4,
       .bits = 8,
       .compression = kLzw,
       .extra = EXTRASAMPLE_ASSOCALPHA},
      {.name = "grey-alpha-planar-tiled",
       .photometric = kBlack,
       .samples = 2,
       .bits = 8,
       .planar = kSeparate,
       .extra = EXTRASAMPLE_UNASSALPHA,
       .tile = 16},
      {.name = "grey4", .photometric = kBlack, .samples = 1, .bits = 4},
      {.name = "grey16-minwhite", .photometric = kWhite, .samples = 1, .bits = 16},
      {.name = "bilevel-g4",
       .photometric = kWhite,
       .samples = 1,
       .bits = 1,
       .compression = COMPRESSION_CCITTFAX4,
       .rowsPerStrip = 27},
      {.name = "palette2", .photometric = PHOTOMETRIC_PALETTE, .samples = 1, .bits = 2},
      {.name = "palette8-pages",
       .photometric = PHOTOMETRIC_PALETTE,
       .samples = 1,
       .bits = 8,
       .compression = kLzw,
       .pages = 3},
      {.name = "ycbcr-jpeg",
       .photometric = PHOTOMETRIC_YCBCR,
       .samples = 3,
       .bits = 8,
       .compression = COMPRESSION_JPEG,
       .rowsPerStrip = 16},
      {.name = "cmyk", .photometric = PHOTOMETRIC_SEPARATED, .samples = 4, .bits = 8},
  };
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
    uint32_t width = 0, height = 0;
    for (const GifFrame& f : v.frames) {
      width = std::max<uint32_t>(width, f.left + f.width);
      height = std::max<uint32_t>(height, f.top + f.height);
    }
    add(std::string("gif-") + v.name + ".gif", kFormatGif, width, height, WriteGif(v));
  }

  const struct {
    const char* name;
    BmpHeader header;
  } bmps[] = {
      {"1bit", {.width = 19, .height = 7, .bpp = 1, .colours = 2}},
      {"4bit", {.width = 19, .height = 7, .bpp = 4, .colours = 16}},
      {"8bit-few-colours", {.width = 19, .height = 7, .bpp = 8, .colours = 40}},
      {"24bit-top-down", {.width = 19, .height = -7, .bpp = 24}},
      {"16bit-555", {.width = 19, .height = 7, .bpp = 16}},
      {"16bit-565",
       {.width = 19,
        .height = 7,
        .bpp = 16,
        .compression = 3,
        .masks = {0xF800, 0x07E0, 0x001F, 0}}},
      {"32bit", {.width = 19, .height = 7, .bpp = 32}},
      {"32bit-10bit-fields",
       {.size = 52,
        .width = 19,
        .height = 7,
        .bpp = 32,
        .compression = 3,
        .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0}}},
      {"32bit-alpha-v5",
       {.size = 124,
        .width = 19,
        .height = 7,
        .bpp = 32,
        .compression = 3,
        .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}}},
      {"16bit-alpha-fields",
       {.width = 19,
        .height = 7,
        .bpp = 16,
        .compression = 6,
        .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}}},
      {"8bit-v4", {.size = 108, .width = 19, .height = 7, .bpp = 8, .colours = 256}},
      {"8bit-v3-alpha", {.size = 56, .width = 19, .height = 7, .bpp = 8, .colours = 100}},
      {"os2-8bit", {.size = 12, .width = 19, .height = 7, .bpp = 8, .colours = 256}},
      {"os2-24bit", {.size = 12, .width = 19, .height = 7, .bpp = 24}},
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
    add(std::string("pcx-") + v.name + ".pcx", kFormatPcx, 27, 13, MakePcx(v, 27, 13));
  return files;
}

std::vector<uint8_t> FlatProgressiveJpeg(uint32_t width, uint32_t height, bool fullChroma) {
  return WriteJpeg({"flat", 3, JCS_YCbCr, true, false, fullChroma, 0, true}, width, height);
}
