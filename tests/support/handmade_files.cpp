/*
 * Lays out small BMP, PCX, TIFF and GIF files byte by byte from a description, with no codec
 * involved. Field values are written as given, without checking that they agree, so a description
 * can also yield an inconsistent file. The PCX run coder and end palette produce pieces that a
 * caller can pass in as PCX data and tail. The TIFF function returns only the header and
 * directories, not the pixel data they point to.
 */
#include "handmade_files.h"

#include <algorithm>
#include <iterator>

Bytes MakeBmp(const BmpLayout& layout) {
  Bytes info;
  PutLe32(info, layout.headerSize);
  // The 12-byte header has 16-bit sizes and ends after the bit count, so compression, masks and
  // colour count do not apply to it.
  if (layout.headerSize == 12) {
    PutLe16(info, static_cast<uint32_t>(layout.width));
    PutLe16(info, static_cast<uint32_t>(layout.height));
    PutLe16(info, 1);
    PutLe16(info, layout.bitCount);
  } else {
    PutLe32(info, static_cast<uint32_t>(layout.width));
    PutLe32(info, static_cast<uint32_t>(layout.height));
    PutLe16(info, 1);
    PutLe16(info, layout.bitCount);
    PutLe32(info, layout.compression);
    PutLe32(info, static_cast<uint32_t>(layout.pixels.size()));
    PutLe32(info, 2835);
    PutLe32(info, 2835);
    PutLe32(info, layout.clrUsed);
    PutLe32(info, 0);
    // Masks belong inside a header longer than 40 bytes but follow one of exactly 40. With three
    // masks, a 108-byte header has them at offsets 40 to 51 and zeros after; a 40-byte one grows
    // to 52.
    if (layout.headerSize > 40)
      for (uint32_t m : layout.masks) PutLe32(info, m);
    // Pads or cuts the header to its declared size. This must come before the masks that follow a
    // 40-byte header, or they would be cut off.
    info.resize(layout.headerSize, 0);
    if (layout.headerSize == 40)
      for (uint32_t m : layout.masks) PutLe32(info, m);
  }
  for (const RgbQuad& c : layout.palette) {
    info.push_back(c.rgbBlue);
    info.push_back(c.rgbGreen);
    info.push_back(c.rgbRed);
    // Palette entries take three bytes after a 12-byte header and four after the others.
    if (layout.headerSize != 12) info.push_back(0);
  }
  // A negative pixelOffset means right behind the headers, masks and palette: a 40-byte header
  // with two colours gives 14 + 40 + 8 = 62.
  const uint64_t offset =
      layout.pixelOffset >= 0 ? static_cast<uint64_t>(layout.pixelOffset) : 14 + info.size();
  Bytes file = {'B', 'M'};
  PutLe32(file, static_cast<uint32_t>(offset + layout.pixels.size()));
  PutLe32(file, 0);
  PutLe32(file, static_cast<uint32_t>(offset));
  file.insert(file.end(), info.begin(), info.end());
  // A larger offset leaves a gap of zeros. A smaller one cuts nothing: the pixels still follow the
  // palette while the field keeps the given value.
  file.resize(std::max<size_t>(file.size(), offset), 0);
  file.insert(file.end(), layout.pixels.begin(), layout.pixels.end());
  return file;
}

Bytes MakePcx(const PcxLayout& layout) {
  Bytes f = {layout.manufacturer, layout.version, layout.encoding, layout.bits};
  for (uint16_t v :
       {layout.xMin, layout.yMin, layout.xMax, layout.yMax, uint16_t{72}, uint16_t{72}})
    PutLe16(f, v);
  // The header has room for exactly 16 colours; missing ones become black and extra ones are
  // ignored.
  for (size_t i = 0; i < 16; ++i) {
    const RgbQuad c = i < layout.headerPalette.size() ? layout.headerPalette[i] : RgbQuad{};
    f.insert(f.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
  }
  f.push_back(0);
  f.push_back(layout.planes);
  PutLe16(f, layout.bytesPerLine);
  PutLe16(f, 1);
  // The fields so far take 70 bytes; the rest of the fixed 128-byte header is zero.
  f.resize(128, 0);
  f.insert(f.end(), layout.data.begin(), layout.data.end());
  f.insert(f.end(), layout.tail.begin(), layout.tail.end());
  return f;
}

void PutPcxRuns(Bytes& out, const Bytes& line) {
  for (size_t i = 0; i < line.size();) {
    size_t run = 1;
    while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
    // The low six bits hold the count, hence the limit of 63: 70 bytes of 5 become FF 05 C7 05. A
    // single byte from 0xC0 up would read as a count, so it needs a prefix too: C5 becomes C1 C5.
    if (run > 1 || line[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
    out.push_back(line[i]);
    i += run;
  }
}

Bytes PcxEndPalette(const std::vector<RgbQuad>& palette) {
  // The marker and 256 colours make 769 bytes, which readers look for at the end of the file.
  Bytes out = {0x0C};
  for (size_t i = 0; i < 256; ++i) {
    const RgbQuad c = i < palette.size() ? palette[i] : RgbQuad{};
    out.insert(out.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
  }
  return out;
}

Bytes GreyTiffDirectories(const GreyTiffLayout& layout) {
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  constexpr uint16_t kShort = 3, kLong = 4;
  const bool tiled = layout.tileSize != 0;
  const uint32_t entryCount = tiled ? 10 : 9;
  // An entry count, 12 bytes per entry and the offset of the next directory: 114 bytes with
  // strips, 126 with tiles. entryCount must match the lists below.
  const uint32_t directoryBytes = 2 + entryCount * 12 + 4;
  const uint32_t dataOffset = layout.dataOffset
                                  ? layout.dataOffset
                                  : 8 + static_cast<uint32_t>(layout.pages) * directoryBytes;
  // TIFF wants tags in ascending order, so both branches append only higher tags. All pages share
  // these entries and thus the same pixel data.
  std::vector<Entry> entries = {{256, kLong, layout.width},
                                {257, kLong, layout.height},
                                {258, kShort, 8},
                                {259, kShort, layout.compression},
                                {262, kShort, 1}};
  if (tiled) {
    entries.insert(entries.end(), {{277, kShort, layout.samples},
                                   {322, kLong, layout.tileSize},
                                   {323, kLong, layout.tileSize},
                                   {324, kLong, dataOffset},
                                   {325, kLong, layout.dataCount}});
  } else {
    entries.insert(entries.end(), {{273, kLong, dataOffset},
                                   {277, kShort, layout.samples},
                                   {278, kLong, layout.height},
                                   {279, kLong, layout.dataCount}});
  }
  Bytes out = {'I', 'I', 42, 0};
  PutLe32(out, 8);
  for (int p = 0; p < layout.pages; ++p) {
    PutLe16(out, entryCount);
    for (const Entry& e : entries) {
      PutLe16(out, e.tag);
      PutLe16(out, e.type);
      PutLe32(out, 1);
      // A short fills the first two bytes of the four-byte value field, and zeros fill the rest.
      if (e.type == kShort) {
        PutLe16(out, e.value);
        PutLe16(out, 0);
      } else {
        PutLe32(out, e.value);
      }
    }
    const bool last = p + 1 == layout.pages;
    // The next directory starts right after this four-byte field, hence the + 4. With loop set,
    // the last page points back to the first directory at 8, so the chain never ends.
    PutLe32(out, last ? (layout.loop ? 8 : 0) : static_cast<uint32_t>(out.size() + 4));
  }
  return out;
}

Bytes OnePixelGif(const OnePixelFrames& gif) {
  // Logical screen 1 x 1 with a global table of black and white.
  Bytes b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  // Room for the loop extension (19 bytes), 23 bytes per frame and the trailer, so that many
  // frames cause no reallocation.
  b.reserve(b.size() + 19 + 23 * static_cast<size_t>(gif.frames) + 1);
  if (gif.loop) {
    const uint8_t loop[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                            'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    b.insert(b.end(), std::begin(loop), std::end(loop));
  }
  for (int i = 0; i < gif.frames; ++i) {
    // The three 3-bit codes are packed from the low bit as 4 | index << 3 | 5 << 6. Index 1 gives
    // 0x14C, stored as the bytes 0x4C and 1.
    const auto index = static_cast<uint8_t>(gif.alternate ? i % 2 : 0);
    // Graphic control (delay 2), image descriptor 1 x 1, LZW code size 2
    // and the codes clear, the index, end of information.
    const uint8_t frame[] = {
        0x21, 0xF9, 4, 0, 2, 0, 0,
        0,    0x2C, 0, 0, 0, 0, 1,
        0,    1,    0, 0, 2, 2, static_cast<uint8_t>(0x44 | index << 3),
        1,    0,
    };
    b.insert(b.end(), std::begin(frame), std::end(frame));
  }
  b.push_back(0x3B);
  return b;
}
