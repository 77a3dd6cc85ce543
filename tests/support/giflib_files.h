#pragma once

// GIF files as other programs write them: made with giflib directly. And
// giflib's reading of a file's colour tables.

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/dib_types.h"

struct GiflibFrame {
  uint16_t left = 0, top = 0, width = 0, height = 0;
  std::vector<RgbQuad> localTable = {};  // 2^n entries; empty: the global table
  bool interlaced = false;
  bool control = false;  // a graphic control extension with the three below
  int disposal = DISPOSAL_UNSPECIFIED;
  int delay = 0;
  int transIndex = NO_TRANSPARENT_COLOR;
  std::vector<uint8_t> indices = {};  // width x height, top row first
};

struct GiflibFile {
  uint16_t width = 0, height = 0;         // the logical screen
  std::vector<RgbQuad> globalTable = {};  // 2^n entries; empty: none
  bool gif89 = true;
  int loops = -1;  // an application extension with the loop count; -1: none
  std::string loopApplication = "NETSCAPE2.0";
  std::vector<std::string> comments = {};
  std::vector<GiflibFrame> frames = {};
};

// The file; empty when giflib refuses it.
std::vector<uint8_t> WriteGifWithGiflib(const GiflibFile& file);

// Whether each frame of a file carries a local colour table; empty when
// giflib cannot read the file.
std::vector<bool> GifLocalTableFlags(const std::vector<uint8_t>& bytes);
