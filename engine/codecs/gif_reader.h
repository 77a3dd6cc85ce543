#pragma once

#include <cstdint>
#include <string>

#include "io/cx_file.h"

class CxImage;

// What one walk through a GIF file learned about the whole file.
struct GifFileFacts {
  uint32_t screenWidth = 0;  // logical screen
  uint32_t screenHeight = 0;
  int32_t numFrames = 0;  // image descriptors in the whole file
  uint32_t frameBpp = 0;  // depth the selected frame decodes to
  bool hasComment = false;
  std::string comment;  // text of the first comment extension
  int32_t loops = -1;   // NETSCAPE2.0 / ANIMEXTS1.0 loop count; -1 when absent
};

// Reads a GIF file from the stream's position to its trailer (the stream is
// read ahead in blocks, so it may be left past the trailer). The LZW data of
// every frame but the selected one (0-based) is skipped without decoding.
//
// With image not null the selected frame is decoded into it: the frame's own
// rectangle, de-interlaced, on a palette of exactly its colour table's size
// (256 greys when it has none), with its offset, delay, disposal method (0
// without a graphic control extension), transparent index (-1 without) and
// the file's frame count. Depth: a 2-entry table gives 1 bit, up to 16
// entries 4 bits, else 8 bits.
//
// False, with the reason in error, for a truncated or malformed file, a frame
// index beyond the last frame, or a selected frame the pixel limit refuses.
// A file that ends right after a complete frame, without its trailer, is read.
bool ReadGif(CxFile& in, int32_t frame, CxImage* image, GifFileFacts& facts, std::string& error);
