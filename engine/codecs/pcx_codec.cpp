// PCX: ZSoft Paintbrush files (ZSoft PCX File Format Technical Reference,
// version 5): a 128-byte header, scan lines of one or more colour planes
// encoded as one run-length stream, and for 256 colours a palette at the end.
#include "codecs/pcx_codec.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/own_header_probe.h"
#include "image/pixel_limit.h"
#include "io/byte_reader.h"

namespace {

constexpr uint32_t kHeaderBytes = 128;
constexpr uint8_t kManufacturer = 0x0A;
constexpr uint8_t kEncodingNone = 0;
constexpr uint8_t kEncodingRle = 1;
constexpr uint8_t kPaletteMarker = 0x0C;
constexpr uint32_t kEndPaletteBytes = 1 + 256 * 3;
constexpr uint32_t kHeaderPaletteOffset = 16;
constexpr uint8_t kRunFlag = 0xC0;
constexpr uint32_t kMaxRun = 63;
constexpr uint32_t kMaxSide = 65536;  // window corners are 16-bit

bool IsKnownVersion(uint8_t v) { return v == 0 || v == 2 || v == 3 || v == 4 || v == 5; }
bool IsKnownBitsPerPixel(uint8_t b) { return b == 1 || b == 2 || b == 4 || b == 8; }

bool Fail(CxImage& image, const char* why) {
  image.SetLastError(std::string("PCX: ") + why);
  return false;
}

// Palettes are stored as red, green, blue triples, in the header and at the end.
void LoadRgbTriples(const uint8_t* rgb, uint32_t count, RgbQuad* palette) {
  for (uint32_t i = 0; i < count; ++i, rgb += 3) palette[i] = RgbQuad{rgb[2], rgb[1], rgb[0], 0};
}

void StoreRgbTriples(const CxImage& image, uint32_t count, uint8_t* rgb) {
  for (uint32_t i = 0; i < count; ++i, rgb += 3) {
    const RgbQuad c = image.GetPaletteColor(i);
    rgb[0] = c.rgbRed;
    rgb[1] = c.rgbGreen;
    rgb[2] = c.rgbBlue;
  }
}

struct PcxInfo {
  uint8_t encoding = kEncodingRle;
  uint32_t bitsPerPixel = 0;
  uint32_t planes = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bytesPerLine = 0;  // per plane, may hold padding
  RgbQuad headerPalette[16];

  uint32_t LineBytes() const { return planes * bytesPerLine; }
  // Packed 1-, 4- and 8-bit lines keep their depth; 2-bit and planar 1-bit
  // images become 4-bit; 3 or 4 byte planes become 24 bits (plus alpha).
  uint32_t DeliveredBpp() const {
    if (bitsPerPixel == 8) return planes == 1 ? 8 : 24;
    return bitsPerPixel == 1 && planes == 1 ? 1 : 4;
  }
};

bool IsValidLayout(uint32_t bitsPerPixel, uint32_t planes) {
  switch (bitsPerPixel) {
    case 1: return planes >= 1 && planes <= 4;
    case 2:
    case 4: return planes == 1;
    case 8: return planes == 1 || planes == 3 || planes == 4;
    default: return false;
  }
}

// Returns null when the header makes sense, else what is wrong.
const char* ReadPcxInfo(ByteReader& in, PcxInfo& info) {
  uint8_t h[kHeaderBytes];
  if (!in.Read(h, kHeaderBytes)) return "truncated header";
  if (h[0] != kManufacturer) return "not a PCX file";
  if (!IsKnownVersion(h[1])) return "unknown version";
  if (h[2] != kEncodingNone && h[2] != kEncodingRle) return "unknown encoding";
  info.encoding = h[2];
  info.bitsPerPixel = h[3];
  info.planes = h[65];
  if (!IsValidLayout(info.bitsPerPixel, info.planes)) return "unsupported depth or planes";
  const uint16_t xMin = LoadLe16(h + 4), yMin = LoadLe16(h + 6);
  const uint16_t xMax = LoadLe16(h + 8), yMax = LoadLe16(h + 10);
  if (xMax < xMin || yMax < yMin) return "inverted window";
  info.width = xMax - xMin + 1u;
  info.height = yMax - yMin + 1u;
  info.bytesPerLine = LoadLe16(h + 66);
  if (info.bytesPerLine < (info.width * info.bitsPerPixel + 7) / 8) return "scan line too short";
  LoadRgbTriples(h + kHeaderPaletteOffset, 16, info.headerPalette);
  return nullptr;
}

// Decodes scan lines from the run-length stream: a byte with both top bits set
// repeats the next byte (its low 6 bits) times; any other byte stands for
// itself. Runs carry over plane and line boundaries.
class LineDecoder {
 public:
  LineDecoder(ByteReader& in, bool rle) : m_in(in), m_rle(rle) {}

  bool ReadLine(uint8_t* line, size_t count) {
    if (!m_rle) return m_in.Read(line, count);
    size_t i = 0;
    while (i < count) {
      if (m_runLeft > 0) {
        const size_t n = std::min<size_t>(m_runLeft, count - i);
        std::memset(line + i, m_runValue, n);
        i += n;
        m_runLeft -= static_cast<uint32_t>(n);
        continue;
      }
      uint8_t b = 0;
      if (!m_in.ReadByte(b)) return false;
      if ((b & kRunFlag) != kRunFlag) {
        line[i++] = b;
        continue;
      }
      m_runLeft = b & ~kRunFlag;
      if (!m_in.ReadByte(m_runValue)) return false;
    }
    return true;
  }

 private:
  ByteReader& m_in;
  bool m_rle;
  uint32_t m_runLeft = 0;
  uint8_t m_runValue = 0;
};

// Palette index of pixel x of a 2-bit packed or a planar 1-bit scan line.
uint8_t PixelIndex(const PcxInfo& info, const uint8_t* line, uint32_t x) {
  if (info.bitsPerPixel == 2) return static_cast<uint8_t>((line[x / 4] >> (6 - 2 * (x % 4))) & 3);
  uint8_t index = 0;
  for (uint32_t p = 0; p < info.planes; ++p)
    index |= static_cast<uint8_t>(((line[p * info.bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << p);
  return index;
}

void ConvertLine(const PcxInfo& info, const uint8_t* line, uint8_t* dst, uint8_t* alpha) {
  const uint32_t bpp = info.DeliveredBpp();
  if (info.planes == 1 && info.bitsPerPixel == bpp) {
    std::memcpy(dst, line, (static_cast<size_t>(info.width) * bpp + 7) / 8);
  } else if (bpp == 24) {
    const uint8_t* r = line;
    const uint8_t* g = line + info.bytesPerLine;
    const uint8_t* b = line + 2 * info.bytesPerLine;
    for (uint32_t x = 0; x < info.width; ++x) {
      dst[3 * static_cast<size_t>(x)] = b[x];
      dst[3 * static_cast<size_t>(x) + 1] = g[x];
      dst[3 * static_cast<size_t>(x) + 2] = r[x];
    }
    if (alpha) std::memcpy(alpha, line + 3 * info.bytesPerLine, info.width);
  } else {
    for (uint32_t x = 0; x < info.width; x += 2) {
      const uint8_t hi = PixelIndex(info, line, x);
      const uint8_t lo = x + 1 < info.width ? PixelIndex(info, line, x + 1) : 0;
      dst[x / 2] = static_cast<uint8_t>((hi << 4) | lo);
    }
  }
}

enum class EndPalette { Found, Missing, Truncated };

// The 256-colour palette: the marker and 768 bytes at the end of the file,
// or else right behind the pixel data. A marker behind the data with too few
// bytes after it means the file was cut.
EndPalette ReadEndPalette(ByteReader& in, RgbQuad* palette) {
  const uint64_t dataEnd = in.Tell();
  const int64_t size = in.Size();
  const bool roomAtEnd = size >= 0 && static_cast<uint64_t>(size) >= dataEnd + kEndPaletteBytes;
  const uint64_t places[2] = {roomAtEnd ? static_cast<uint64_t>(size) - kEndPaletteBytes : dataEnd,
                              dataEnd};
  uint8_t raw[kEndPaletteBytes];
  for (uint64_t place : places) {
    if (!in.Seek(place) || !in.ReadByte(raw[0]) || raw[0] != kPaletteMarker) continue;
    if (!in.Read(raw + 1, kEndPaletteBytes - 1)) return EndPalette::Truncated;
    LoadRgbTriples(raw + 1, 256, palette);
    return EndPalette::Found;
  }
  return EndPalette::Missing;
}

void AppendRle(const uint8_t* src, size_t count, std::vector<uint8_t>& out) {
  for (size_t i = 0; i < count;) {
    const uint8_t v = src[i];
    size_t run = 1;
    while (i + run < count && run < kMaxRun && src[i + run] == v) ++run;
    // A single byte with the run bits set must be written as a run of one.
    if (run > 1 || (v & kRunFlag) == kRunFlag) out.push_back(static_cast<uint8_t>(kRunFlag | run));
    out.push_back(v);
    i += run;
  }
}

// The header of an RLE-encoded file of planes byte planes at 8 bits.
void FillHeader(const CxImage& image, uint32_t planes, uint32_t bytesPerLine, uint8_t* h) {
  std::memset(h, 0, kHeaderBytes);
  h[0] = kManufacturer;
  h[1] = 5;
  h[2] = kEncodingRle;
  h[3] = 8;
  StoreLe16(h + 8, static_cast<uint16_t>(image.GetWidth() - 1));
  StoreLe16(h + 10, static_cast<uint16_t>(image.GetHeight() - 1));
  StoreLe16(h + 12, 72);
  StoreLe16(h + 14, 72);
  const uint32_t colours = image.GetBpp() == 24 ? 0 : image.GetNumColors();
  StoreRgbTriples(image, std::min(colours, 16u), h + kHeaderPaletteOffset);
  h[65] = static_cast<uint8_t>(planes);
  StoreLe16(h + 66, static_cast<uint16_t>(bytesPerLine));
  StoreLe16(h + 68, 1);  // colour palette
}

// Each plane of each line is encoded on its own, so no run crosses a plane.
bool WriteLines(CxFile& out, const CxImage& image, uint32_t planes, uint32_t bytesPerLine) {
  const uint32_t width = image.GetWidth();
  std::vector<uint8_t> plane(bytesPerLine, 0);
  std::vector<uint8_t> encoded;
  encoded.reserve(2 * static_cast<size_t>(bytesPerLine) * planes);
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    encoded.clear();
    const uint8_t* src = image.ScanLine(y);
    for (uint32_t p = 0; p < planes; ++p) {
      if (image.GetBpp() == 24) {
        for (uint32_t x = 0; x < width; ++x) plane[x] = src[3 * static_cast<size_t>(x) + 2 - p];
      } else if (image.GetBpp() == 8) {
        std::memcpy(plane.data(), src, width);
      } else {
        for (uint32_t x = 0; x < width; ++x) plane[x] = image.GetPixelIndex(x, y);
      }
      AppendRle(plane.data(), plane.size(), encoded);
    }
    if (out.Write(encoded.data(), encoded.size(), 1) != 1) return false;
  }
  return true;
}

}  // namespace

bool SniffPcx(const uint8_t* head, size_t size) {
  return size >= 4 && head[0] == kManufacturer && IsKnownVersion(head[1]) &&
         (head[2] == kEncodingNone || head[2] == kEncodingRle) && IsKnownBitsPerPixel(head[3]);
}

bool DecodePcx(CxFile& in, CxImage& image, const DecodeRequest&) {
  ByteReader reader(in);
  PcxInfo info;
  if (const char* why = ReadPcxInfo(reader, info)) return Fail(image, why);
  if (!IsImageSizeAllowed(info.width, info.height)) return Fail(image, "image size refused");

  // Refuse what cannot be in the file before allocating anything: a 2-byte
  // run gives at most 63 bytes.
  const uint64_t dataBytes = static_cast<uint64_t>(info.LineBytes()) * info.height;
  const uint64_t leastStream =
      info.encoding == kEncodingRle ? (2 * dataBytes + kMaxRun - 1) / kMaxRun : dataBytes;
  const int64_t size = reader.Size();
  if (size >= 0 && static_cast<uint64_t>(size) < kHeaderBytes + leastStream)
    return Fail(image, "truncated pixel data");

  const uint32_t bpp = info.DeliveredBpp();
  if (!image.Create(info.width, info.height, bpp, kFormatPcx)) return false;
  // A 1-bit image is black and white, the grey palette Create gives it.
  if (bpp == 4) {
    const uint32_t colours = info.bitsPerPixel == 1 ? 1u << info.planes : 1u << info.bitsPerPixel;
    image.SetPalette(info.headerPalette, colours);
  }
  const bool withAlpha = info.bitsPerPixel == 8 && info.planes == 4 && image.AlphaCreate();

  LineDecoder decoder(reader, info.encoding == kEncodingRle);
  std::vector<uint8_t> line(info.LineBytes());
  for (uint32_t y = 0; y < info.height; ++y) {
    if (!decoder.ReadLine(line.data(), line.size())) return Fail(image, "truncated pixel data");
    ConvertLine(info, line.data(), image.ScanLine(y), withAlpha ? image.AlphaScanLine(y) : nullptr);
  }

  if (bpp == 8) {
    // Without a palette the 256 levels are grey, as Create made them.
    RgbQuad palette[256];
    switch (ReadEndPalette(reader, palette)) {
      case EndPalette::Found: image.SetPalette(palette, 256); break;
      case EndPalette::Missing: break;
      case EndPalette::Truncated: return Fail(image, "truncated palette");
    }
  }
  return true;
}

bool EncodePcx(CxFile& out, const CxImage& image) {
  if (!image.IsValid()) return false;
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  if (width > kMaxSide || height > kMaxSide) return false;
  const bool rgb = image.GetBpp() == 24;
  const uint32_t planes = rgb ? 3 : 1;
  const uint32_t bytesPerLine = width + (width & 1);  // kept even
  if (bytesPerLine > 0xFFFF) return false;

  uint8_t h[kHeaderBytes];
  FillHeader(image, planes, bytesPerLine, h);
  if (out.Write(h, sizeof h, 1) != 1 || !WriteLines(out, image, planes, bytesPerLine)) return false;
  if (rgb) return true;

  // 1- and 4-bit images are written as 8-bit ones: 256 entries, theirs first.
  uint8_t palette[kEndPaletteBytes] = {kPaletteMarker};
  StoreRgbTriples(image, std::min(image.GetNumColors(), 256u), palette + 1);
  return out.Write(palette, sizeof palette, 1) == 1;
}

bool ProbePcx(CxFile& in, ImageHeader& header) { return ProbeOwnHeader(in, header, ReadPcxInfo); }
