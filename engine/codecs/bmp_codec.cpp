// BMP: Windows and OS/2 device-independent bitmap files. Reads the OS/2 core
// header, the OS/2 version 2 header (64 bytes, or its 16-byte short form)
// and the Windows info headers up to version 5; writes the 40-byte header
// with uncompressed bottom-up rows.
#include "codecs/bmp_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "codecs/own_header_probe.h"
#include "image/pixel_limit.h"
#include "image/pixel_rows.h"
#include "io/byte_reader.h"

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kOs2ShortHeaderBytes = 16;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kOs2HeaderBytes = 64;
constexpr uint32_t kMaxHeaderBytes = 124;
constexpr uint32_t kPixelsPerMeter72Dpi = 2835;

enum Compression : uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kAlphaBitFields = 6,
};

bool IsKnownHeaderSize(uint32_t size) {
  return size == kCoreHeaderBytes || size == kOs2ShortHeaderBytes || size == kInfoHeaderBytes ||
         size == 52 || size == 56 || size == kOs2HeaderBytes || size == 108 ||
         size == kMaxHeaderBytes;
}

// OS/2 headers: their pixels are 1, 4, 8 or 24 bits, and compressions 3 and 4
// mean Huffman and RLE24 there, not bit fields.
bool IsOs2Header(uint32_t size) {
  return size == kCoreHeaderBytes || size == kOs2ShortHeaderBytes || size == kOs2HeaderBytes;
}

bool Fail(CxImage& image, const char* why) {
  image.SetLastError(std::string("BMP: ") + why);
  return false;
}

// What the headers declare, checked for consistency; offsets count from the
// start of the file.
struct BmpInfo {
  uint32_t headerSize = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool topDown = false;
  uint32_t bitCount = 0;
  uint32_t compression = kRgb;
  uint32_t colours = 0;  // palette entries; 0 above 8 bits
  uint32_t paletteEntryBytes = 4;
  uint64_t paletteOffset = 0;
  uint64_t pixelOffset = 0;
  uint32_t masks[4] = {};  // red, green, blue, alpha of a 16- or 32-bit pixel

  uint32_t DeliveredBpp() const { return bitCount <= 8 ? bitCount : 24; }
  bool IsRle() const { return compression == kRle8 || compression == kRle4; }
  uint64_t Stride() const { return (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4; }
};

bool IsValidLayout(const BmpInfo& info) {
  const bool os2 = IsOs2Header(info.headerSize);
  switch (info.compression) {
    case kRgb:
      return info.bitCount == 1 || info.bitCount == 4 || info.bitCount == 8 ||
             info.bitCount == 24 || ((info.bitCount == 16 || info.bitCount == 32) && !os2);
    case kRle8: return info.bitCount == 8;
    case kRle4: return info.bitCount == 4;
    case kBitFields:
    case kAlphaBitFields: return (info.bitCount == 16 || info.bitCount == 32) && !os2;
    default: return false;
  }
}

// The size, depth and compression of a core (OS/2), OS/2 version 2 or info
// header h; clrUsed becomes the palette size the header declares (0: as many
// as the depth allows). The OS/2 version 2 header lays out its first 40
// bytes as the info header does; its 16-byte short form ends after the depth.
const char* ReadHeaderFields(const uint8_t* h, BmpInfo& info, uint32_t& clrUsed) {
  int64_t width = 0;
  int64_t height = 0;
  clrUsed = 0;
  if (info.headerSize == kCoreHeaderBytes) {
    width = LoadLe16(h + 4);
    height = LoadLe16(h + 6);
    info.bitCount = LoadLe16(h + 10);
    info.paletteEntryBytes = 3;
  } else {
    width = static_cast<int32_t>(LoadLe32(h + 4));
    height = static_cast<int32_t>(LoadLe32(h + 8));
    info.bitCount = LoadLe16(h + 14);
    if (info.headerSize != kOs2ShortHeaderBytes) {
      info.compression = LoadLe32(h + 16);
      clrUsed = LoadLe32(h + 32);
    }
  }
  if (height < 0) {
    info.topDown = true;
    height = -height;
  }
  if (width <= 0 || height <= 0 || width > std::numeric_limits<uint32_t>::max() ||
      height > std::numeric_limits<uint32_t>::max())
    return "bad dimensions";
  info.width = static_cast<uint32_t>(width);
  info.height = static_cast<uint32_t>(height);
  if (!IsValidLayout(info)) return "unsupported depth or compression";
  if (info.topDown && info.IsRle()) return "top-down RLE";
  return nullptr;
}

// The channel masks of 16- and 32-bit pixels: read behind a 40-byte info
// header (end, the offset past the headers, then moves past them), taken
// from a later header, or the defaults 5-5-5 and 8-8-8. head holds the file
// from its first byte.
const char* ReadMasks(ByteReader& in, uint8_t* head, BmpInfo& info, uint64_t& end) {
  const uint8_t* h = head + kFileHeaderBytes;
  if (info.compression == kBitFields || info.compression == kAlphaBitFields) {
    if (info.headerSize == kInfoHeaderBytes) {
      const uint32_t maskBytes = info.compression == kAlphaBitFields ? 16 : 12;
      if (!in.Read(head + end, maskBytes)) return "truncated header";
      end += maskBytes;
    }
    const bool hasAlphaMask = info.headerSize >= 56 || info.compression == kAlphaBitFields;
    for (int i = 0; i < 4; ++i)
      info.masks[i] = i < 3 || hasAlphaMask ? LoadLe32(h + 40 + 4 * i) : 0;
  } else if (info.bitCount == 16) {
    info.masks[0] = 0x7C00;
    info.masks[1] = 0x03E0;
    info.masks[2] = 0x001F;
  } else if (info.bitCount == 32) {
    info.masks[0] = 0xFF0000;
    info.masks[1] = 0x00FF00;
    info.masks[2] = 0x0000FF;
  }
  return nullptr;
}

// Where the palette (right behind the headers and masks, which end at end)
// and the pixels start, and how many colours the palette holds. Pixels that
// start inside the palette cut it short there: OS/2 files store fewer
// entries than the depth allows that way.
const char* LocatePaletteAndPixels(const uint8_t* head, uint32_t clrUsed, uint64_t end,
                                   BmpInfo& info) {
  info.paletteOffset = end;
  if (info.bitCount <= 8) {
    const uint32_t capacity = 1u << info.bitCount;
    if (clrUsed > capacity) return "palette too large";
    info.colours = clrUsed ? clrUsed : capacity;
    end += static_cast<uint64_t>(info.colours) * info.paletteEntryBytes;
  }
  // Some writers leave the offset 0: the pixels then follow the palette.
  info.pixelOffset = LoadLe32(head + 10);
  if (info.pixelOffset == 0) info.pixelOffset = end;
  if (info.pixelOffset < info.paletteOffset) return "pixel data inside the header";
  if (info.pixelOffset < end)
    info.colours =
        static_cast<uint32_t>((info.pixelOffset - info.paletteOffset) / info.paletteEntryBytes);
  return nullptr;
}

// Reads the file header, the info header and any colour masks behind it.
// Returns null when they make sense, else what is wrong.
const char* ReadBmpInfo(ByteReader& in, BmpInfo& info) {
  constexpr const char* kTruncated = "truncated header";
  uint8_t head[kFileHeaderBytes + kMaxHeaderBytes + 16] = {};
  if (!in.Read(head, kFileHeaderBytes + 4)) return kTruncated;
  if (head[0] != 'B' || head[1] != 'M') return "not a BMP file";
  info.headerSize = LoadLe32(head + kFileHeaderBytes);
  if (!IsKnownHeaderSize(info.headerSize)) return "unknown header size";
  if (!in.Read(head + kFileHeaderBytes + 4, info.headerSize - 4)) return kTruncated;
  uint32_t clrUsed = 0;
  if (const char* why = ReadHeaderFields(head + kFileHeaderBytes, info, clrUsed)) return why;
  uint64_t end = kFileHeaderBytes + info.headerSize;
  if (const char* why = ReadMasks(in, head, info, end)) return why;
  return LocatePaletteAndPixels(head, clrUsed, end, info);
}

bool ReadPalette(ByteReader& in, const BmpInfo& info, RgbQuad* palette) {
  uint8_t raw[256 * 4];
  const uint32_t entry = info.paletteEntryBytes;
  if (!in.Seek(info.paletteOffset) || !in.Read(raw, info.colours * entry)) return false;
  for (uint32_t i = 0; i < info.colours; ++i)
    palette[i] = RgbQuad{raw[i * entry], raw[i * entry + 1], raw[i * entry + 2], 0};
  return true;
}

// One channel of a 16- or 32-bit pixel, scaled from its mask's range to
// 0..255 and rounded, whatever the mask's width: a 5-bit 31 and a 10-bit
// 1023 both read as 255, a 1-bit channel as 0 or 255. Channels up to 16 bits
// wide go through a table.
class Channel {
 public:
  explicit Channel(uint32_t mask)
      : m_mask(mask), m_shift(mask ? std::countr_zero(mask) : 0), m_max(mask >> m_shift) {
    if (m_max == 0 || m_max > 0xFFFF) return;
    m_table.resize(m_max + 1);
    for (uint32_t v = 0; v <= m_max; ++v) m_table[v] = Scale(v);
  }
  bool Present() const { return m_mask != 0; }
  uint8_t Extract(uint32_t pixel) const {
    const uint32_t v = (pixel & m_mask) >> m_shift;
    return m_table.empty() ? (m_max ? Scale(v) : 0) : m_table[v];
  }

 private:
  uint8_t Scale(uint32_t v) const {
    return static_cast<uint8_t>((uint64_t{v} * 255 + m_max / 2) / m_max);
  }

  uint32_t m_mask;
  int m_shift;
  uint32_t m_max;  // the channel's largest value
  std::vector<uint8_t> m_table;
};

bool ReadRows(ByteReader& in, const BmpInfo& info, CxImage& image) {
  if (!in.Seek(info.pixelOffset)) return Fail(image, "truncated pixel data");
  std::vector<uint8_t> row(static_cast<size_t>(info.Stride()));
  const Channel red(info.masks[0]), green(info.masks[1]), blue(info.masks[2]), alpha(info.masks[3]);
  const bool withAlpha = alpha.Present() && image.AlphaCreate();
  bool anyAlpha = false;
  const bool copyRow = info.bitCount <= 8 || info.bitCount == 24;
  const size_t copyBytes = std::min<size_t>(row.size(), image.GetEffWidth());
  for (uint32_t r = 0; r < info.height; ++r) {
    if (!in.Read(row.data(), row.size())) return Fail(image, "truncated pixel data");
    const uint32_t y = info.topDown ? r : info.height - 1 - r;
    uint8_t* dst = image.ScanLine(y);
    if (copyRow) {
      std::memcpy(dst, row.data(), copyBytes);
      continue;
    }
    uint8_t* alphaRow = withAlpha ? image.AlphaScanLine(y) : nullptr;
    for (uint32_t x = 0; x < info.width; ++x) {
      const uint32_t pixel = info.bitCount == 16
                                 ? LoadLe16(row.data() + 2 * static_cast<size_t>(x))
                                 : LoadLe32(row.data() + 4 * static_cast<size_t>(x));
      dst[3 * static_cast<size_t>(x)] = blue.Extract(pixel);
      dst[3 * static_cast<size_t>(x) + 1] = green.Extract(pixel);
      dst[3 * static_cast<size_t>(x) + 2] = red.Extract(pixel);
      if (alphaRow) {
        alphaRow[x] = alpha.Extract(pixel);
        anyAlpha = anyAlpha || alphaRow[x] != 0;
      }
    }
  }
  // Many writers leave the alpha bytes 0 without meaning transparency.
  if (withAlpha && !anyAlpha) image.AlphaDelete();
  return true;
}

// RLE8 and RLE4 (bottom-up only): a count and a value make a run; a zero
// count escapes to end of line (0), end of bitmap (1), a delta (2) or an
// absolute run of value pixels padded to an even byte count. The pixels
// these escapes skip over, and those the data never reaches, are index 0
// and transparent, as browsers show them; runs past the row or the image
// are dropped.
//
// Where the next RLE pixel goes: column x of row y, rows counted from the
// bottom. Every pixel put is marked opaque in the alpha plane, which starts
// out transparent.
class RleCursor {
 public:
  RleCursor(CxImage& image, bool nibbles)
      : m_image(image),
        m_nibbles(nibbles),
        m_width(image.GetWidth()),
        m_height(image.GetHeight()),
        m_row(image.ScanLine(m_height - 1)),
        m_alphaRow(image.AlphaScanLine(m_height - 1)) {}

  bool RowFull() const { return m_x >= m_width; }

  void Put(uint8_t index) {
    if (RowFull()) return;
    if (m_nibbles) {
      uint8_t& b = m_row[m_x >> 1];
      b = (m_x & 1) ? static_cast<uint8_t>((b & 0xF0) | (index & 0x0F))
                    : static_cast<uint8_t>((b & 0x0F) | (index << 4));
    } else {
      m_row[m_x] = index;
    }
    m_alphaRow[m_x] = 255;
    ++m_x;
  }

  void Right(uint32_t columns) { m_x = std::min(m_x + columns, m_width); }

  // Moves up by rows, keeping the column; false past the top row.
  bool Up(uint32_t rows) {
    if (rows >= m_height - m_y) return false;
    m_y += rows;
    m_row = m_image.ScanLine(m_height - 1 - m_y);
    m_alphaRow = m_image.AlphaScanLine(m_height - 1 - m_y);
    return true;
  }

  bool NextLine() {
    m_x = 0;
    return Up(1);
  }

 private:
  CxImage& m_image;
  bool m_nibbles;
  uint32_t m_width;
  uint32_t m_height;
  uint8_t* m_row;
  uint8_t* m_alphaRow;
  uint32_t m_x = 0;
  uint32_t m_y = 0;
};

// Pixel i of an RLE4 run or absolute run: two to a byte, high nibble first.
uint8_t Nibble(uint8_t byte, uint32_t i) {
  return static_cast<uint8_t>((i & 1) ? byte & 0x0F : byte >> 4);
}

// Decodes the codes into the image and its alpha plane; false, with the
// reason set, when the data ends inside a code.
bool DecodeRleCodes(ByteReader& in, const BmpInfo& info, CxImage& image) {
  const bool nibbles = info.compression == kRle4;
  RleCursor cursor(image, nibbles);
  uint8_t literal[256];
  for (;;) {
    uint8_t count = 0;
    uint8_t value = 0;
    if (!in.ReadByte(count)) return true;  // the data ended between codes
    if (!in.ReadByte(value)) return Fail(image, "truncated RLE code");
    if (count > 0) {
      for (uint32_t i = 0; i < count && !cursor.RowFull(); ++i)
        cursor.Put(nibbles ? Nibble(value, i) : value);
      continue;
    }
    switch (value) {
      case 0:
        if (!cursor.NextLine()) return true;
        break;
      case 1: return true;
      case 2: {
        uint8_t dx = 0;
        uint8_t dy = 0;
        if (!in.ReadByte(dx) || !in.ReadByte(dy)) return Fail(image, "truncated RLE code");
        cursor.Right(dx);
        if (dy > 0 && !cursor.Up(dy)) return true;
        break;
      }
      default: {
        const uint32_t bytes = nibbles ? (value + 1u) / 2 : value;
        if (!in.Read(literal, bytes + (bytes & 1))) return Fail(image, "truncated RLE code");
        for (uint32_t i = 0; i < value; ++i)
          cursor.Put(nibbles ? Nibble(literal[i / 2], i) : literal[i]);
        break;
      }
    }
  }
}

bool ReadRle(ByteReader& in, const BmpInfo& info, CxImage& image) {
  if (!in.Seek(info.pixelOffset)) return Fail(image, "truncated pixel data");
  if (!image.AlphaCreate()) return Fail(image, "out of memory");
  uint8_t* alpha = image.AlphaScanLine(0);
  const size_t pixels = static_cast<size_t>(info.width) * info.height;
  std::fill_n(alpha, pixels, uint8_t{0});
  if (!DecodeRleCodes(in, info, image)) return false;
  if (std::all_of(alpha, alpha + pixels, [](uint8_t a) { return a == 255; })) image.AlphaDelete();
  return true;
}

// The highest palette index the pixels of a 1-, 4- or 8-bit image use.
uint32_t HighestIndex(const CxImage& image) {
  uint8_t highest = 0;
  const uint32_t top = (1u << image.GetBpp()) - 1;
  std::vector<uint8_t> indices(image.GetWidth());
  for (uint32_t y = 0; y < image.GetHeight() && highest < top; ++y) {
    UnpackIndices(image.ScanLine(y), image.GetBpp(), image.GetWidth(), indices.data());
    highest = std::max(highest, *std::max_element(indices.begin(), indices.end()));
  }
  return highest;
}

// A palette shorter than the depth allows keeps its size unless pixels use
// indices past its end: it then grows to cover them, the new entries black,
// so that every reader of the image, and of files written from it, sees the
// same colours.
void SetPaletteCoveringPixels(CxImage& image, RgbQuad* palette, uint32_t colours) {
  if (colours < (1u << image.GetBpp())) colours = std::max(colours, HighestIndex(image) + 1);
  image.SetPalette(palette, colours);
}

}  // namespace

bool SniffBmp(const uint8_t* head, size_t size) {
  return size >= kFileHeaderBytes + 4 && head[0] == 'B' && head[1] == 'M' &&
         IsKnownHeaderSize(LoadLe32(head + kFileHeaderBytes));
}

bool DecodeBmp(CxFile& in, CxImage& image, const DecodeRequest&) {
  ByteReader reader(in);
  BmpInfo info;
  if (const char* why = ReadBmpInfo(reader, info)) return Fail(image, why);
  if (!IsImageSizeAllowed(info.width, info.height)) return Fail(image, "image size refused");

  // Refuse what cannot be in the file before allocating anything.
  const int64_t size = reader.Size();
  if (size >= 0) {
    const auto fileBytes = static_cast<uint64_t>(size);
    if (info.pixelOffset >= fileBytes) return Fail(image, "pixel data offset past the end");
    const uint64_t stride = info.Stride();
    if (!info.IsRle() && (stride > (fileBytes - info.pixelOffset) / info.height))
      return Fail(image, "truncated pixel data");
  }

  RgbQuad palette[256] = {};
  if (info.colours > 0 && !ReadPalette(reader, info, palette))
    return Fail(image, "truncated palette");
  if (!image.Create(info.width, info.height, info.DeliveredBpp(), kFormatBmp)) return false;
  if (!(info.IsRle() ? ReadRle(reader, info, image) : ReadRows(reader, info, image))) return false;
  if (info.bitCount <= 8) SetPaletteCoveringPixels(image, palette, info.colours);
  return true;
}

bool EncodeBmp(CxFile& out, const CxImage& image) {
  if (!image.IsValid()) return false;
  const uint32_t bpp = image.GetBpp();
  const uint32_t colours = bpp <= 8 ? image.GetNumColors() : 0;
  if (bpp <= 8 && colours == 0) return false;
  const uint64_t pixelBytes = static_cast<uint64_t>(image.GetEffWidth()) * image.GetHeight();
  const uint64_t pixelOffset = kFileHeaderBytes + kInfoHeaderBytes + 4ull * colours;
  if (pixelOffset + pixelBytes > std::numeric_limits<uint32_t>::max()) return false;

  uint8_t head[kFileHeaderBytes + kInfoHeaderBytes] = {'B', 'M'};
  StoreLe32(head + 2, static_cast<uint32_t>(pixelOffset + pixelBytes));
  StoreLe32(head + 10, static_cast<uint32_t>(pixelOffset));
  uint8_t* info = head + kFileHeaderBytes;
  StoreLe32(info, kInfoHeaderBytes);
  StoreLe32(info + 4, image.GetWidth());
  StoreLe32(info + 8, image.GetHeight());
  StoreLe16(info + 12, 1);
  StoreLe16(info + 14, static_cast<uint16_t>(bpp));
  StoreLe32(info + 16, kRgb);
  StoreLe32(info + 20, static_cast<uint32_t>(pixelBytes));
  StoreLe32(info + 24, kPixelsPerMeter72Dpi);
  StoreLe32(info + 28, kPixelsPerMeter72Dpi);
  StoreLe32(info + 32, colours);
  if (out.Write(head, sizeof head, 1) != 1) return false;

  std::vector<uint8_t> palette(4ull * colours, 0);
  const RgbQuad* colour = image.GetPalette();
  for (uint32_t i = 0; i < colours; ++i) {
    palette[4 * i] = colour[i].rgbBlue;
    palette[4 * i + 1] = colour[i].rgbGreen;
    palette[4 * i + 2] = colour[i].rgbRed;
  }
  if (colours > 0 && out.Write(palette.data(), palette.size(), 1) != 1) return false;
  // The image keeps its rows bottom-up and padded to 4 bytes, as the file does.
  return out.Write(image.GetBits(), static_cast<size_t>(pixelBytes), 1) == 1;
}

bool ProbeBmp(CxFile& in, ImageHeader& header) { return ProbeOwnHeader(in, header, ReadBmpInfo); }
