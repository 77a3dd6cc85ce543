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
// Damage: image data that ends early (the file cut inside it, or the end
// code too soon) or holds an LZW code past the table keeps the pixels
// decoded before it; the rest become transparent (GifLzwDecoder, and
// MakeRestTransparent in the reader for the index they take) and the image
// says it is incomplete. A file cut after a frame's descriptor holds the
// frames up to that one; a file that ends after a complete frame, without
// its trailer, is read as well.
//
// False, with the reason in error, for a malformed file, one cut before its
// first frame's data, a frame index beyond the last frame, or a selected
// frame the pixel limit refuses or that claims more pixels than the rest of
// the file could hold.
bool ReadGif(CxFile& in, int32_t frame, CxImage* image, GifFileFacts& facts, std::string& error);
