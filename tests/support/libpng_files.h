#pragma once

// PNG files as other programs write them: made with libpng directly.

#include <cstdint>
#include <optional>
#include <vector>

#include <png.h>

struct LibpngFile {
  uint32_t width = 0;
  uint32_t height = 0;
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette = {};
  std::vector<png_byte> paletteAlpha = {};       // tRNS of a palette file
  std::optional<png_color_16> keyColour = {};    // tRNS of a grey or RGB file
  bool ancillary = false;                        // gAMA and tEXt, which decoding ignores
  std::vector<uint8_t> icc = {};                 // an iCCP chunk
  std::vector<std::vector<png_byte>> rows = {};  // packed as stored, top row first
};

std::vector<uint8_t> WritePngWithLibpng(const LibpngFile& file);

// Samples a pixel of the colour type holds (PNG_COLOR_TYPE_*).
int PngChannels(int colourType);
