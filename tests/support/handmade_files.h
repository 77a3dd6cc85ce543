#pragma once

// Image files written field by field, as their format documents lay them
// out, so that a test can set every field, also to values no encoder writes.

#include <cstdint>
#include <vector>

#include "byte_fields.h"
#include "image/dib_types.h"

// --- BMP ---------------------------------------------------------------------

// A BMP file: file header, info header of any version, bit-field masks,
// palette and the pixel data as stored.
struct BmpLayout {
  uint32_t headerSize = 40;  // 12 (OS/2 core), 40, 52, 56, 108 or 124
  int32_t width = 0;
  int32_t height = 0;  // negative: top-down
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  std::vector<uint32_t> masks = {};   // in the header from 52 bytes on, else behind it
  std::vector<RgbQuad> palette = {};  // 3 bytes an entry behind a 12-byte header
  Bytes pixels = {};                  // as stored
  int64_t pixelOffset = -1;           // -1: right behind the palette
};
Bytes MakeBmp(const BmpLayout& layout);

// --- PCX ---------------------------------------------------------------------

// A PCX file: the 128-byte header, then the pixel stream and whatever
// follows it, verbatim.
struct PcxLayout {
  uint8_t manufacturer = 0x0A;
  uint8_t version = 5;
  uint8_t encoding = 1;  // 0 none, 1 run-length
  uint8_t bits = 8;      // per pixel and plane
  uint8_t planes = 1;
  uint16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint16_t bytesPerLine = 2;
  std::vector<RgbQuad> headerPalette = {};  // up to 16 entries
  Bytes data = {};
  Bytes tail = {};  // e.g. a 256-colour palette
};
Bytes MakePcx(const PcxLayout& layout);

// Appends one line of a plane run-length encoded: runs of up to 63 equal
// bytes, and a single byte as it is unless it looks like a run count.
void PutPcxRuns(Bytes& out, const Bytes& line);

// The 256-colour palette behind the pixel data: the marker and 256 entries,
// red first (missing ones black).
Bytes PcxEndPalette(const std::vector<RgbQuad>& palette);

// --- TIFF --------------------------------------------------------------------

// A little-endian TIFF of 8-bit grey pages alike (TIFF 6.0, section 2),
// each directory pointing at the same one strip or one square tile.
struct GreyTiffLayout {
  uint32_t width = 6, height = 4;
  uint16_t samples = 1;
  uint16_t compression = 1;  // 1 none, 8 Deflate
  uint32_t tileSize = 0;     // 0: one strip; else one square tile of this size
  uint32_t dataOffset = 0;   // 0: right behind the directories
  uint32_t dataCount = 0;    // the strip's or tile's byte count as the directory says
  int pages = 1;
  bool loop = false;  // the last directory points back to the first
};
// The header and the directories; the data, if any, goes right behind them.
Bytes GreyTiffDirectories(const GreyTiffLayout& layout);

// --- GIF ---------------------------------------------------------------------

// A GIF89a file of `frames` images of one pixel on a 2-colour global table,
// each with a graphic control extension (delay 2), and with `loop` a
// NETSCAPE2.0 extension that loops for ever. Frame i shows colour i % 2
// with `alternate`, else colour 0.
struct OnePixelFrames {
  int frames = 1;
  bool loop = false;
  bool alternate = false;
};
Bytes OnePixelGif(const OnePixelFrames& gif);
