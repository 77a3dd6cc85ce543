#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/dib_types.h"
#include "io/cx_file.h"

class CxImage;

// One frame as a GIF file stores it.
struct GifFrameData {
  const CxImage* indices = nullptr;  // a 1/4/8-bit image whose pixel indices are written
  std::vector<RgbQuad> table;        // its colour table: 2..256 entries, a power of two
  bool localTable = false;           // written with the frame, else the global table is used
  bool writeControl = false;         // write a graphic control extension
  uint16_t delay = 0;                // hundredths of a second
  uint8_t disposal = 0;              // 0..7
  int32_t transIndex = -1;           // 0..255, or -1
  uint16_t left = 0;
  uint16_t top = 0;
};

// The parts of a GIF file around its frames.
struct GifStreamData {
  uint16_t screenWidth = 0;
  uint16_t screenHeight = 0;
  std::vector<RgbQuad> globalTable;  // empty: none
  int32_t loops = -1;                // NETSCAPE2.0 loop count, -1: no extension
  std::string comment;               // empty: no comment extension
};

// Writes a GIF89a file to the stream. False, with the reason in error, when
// giflib refuses the data or the stream fails to take the bytes.
bool WriteGif(CxFile& out, const GifStreamData& stream, const std::vector<GifFrameData>& frames,
              std::string& error);

// The size of the smallest colour table GIF can store that holds this many
// entries: a power of two, 2..256.
uint32_t GifTableSize(uint32_t entries);

// Takes a palette image's pixels as they are: its indices, its palette as the
// colour table (padded with black to a power of two, at least 2, that covers
// every index the pixels use and the transparent index, so no index changes)
// and its transparent index when that is 0..255.
void UsePaletteImage(const CxImage& image, GifFrameData& frame);

// Fills a frame's delay and disposal method (the image's own when >= 0, else
// fallbackDisposal when >= 0, else 0) from the image's facts.
void UseFrameTiming(const CxImage& image, int32_t fallbackDisposal, GifFrameData& frame);
