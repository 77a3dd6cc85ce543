#pragma once

#include <cstddef>
#include <cstdint>

#include "image/image_turn.h"

// The copy loop behind rotation and mirroring, for planes of 1- or 3-byte
// pixels.

// Rows of pixels with a signed distance between rows, so a bottom-up bitmap
// reads top-down like any other plane.
struct PixelPlane {
  uint8_t* top;
  ptrdiff_t stride;
};

// Where a destination pixel (dx, dy) comes from:
// sx = ax * dx + bx * dy + cx, sy = ay * dx + by * dy + cy.
struct PlaneMapping {
  ptrdiff_t ax, bx, cx, ay, by, cy;
};

// The mapping that turns a srcWidth x srcHeight plane.
PlaneMapping MappingOf(ImageTurn turn, uint32_t srcWidth, uint32_t srcHeight);
// The same for a band of the turned plane whose top row is row first: the
// band's row 0 maps to the turned plane's row first.
PlaneMapping BandMappingOf(ImageTurn turn, uint32_t srcWidth, uint32_t srcHeight, uint32_t first);

// Copies every pixel of the dstWidth x dstHeight destination from its source
// in square tiles, so that a quarter turn reads and writes within a few cache
// lines of each plane. PixelBytes is 1 or 3, the two sizes compiled in
// plane_mapping.cpp: each loop is a function of its own there, rather than
// inlined into its callers, whose other values would crowd it out of
// registers.
template <size_t PixelBytes>
void MapPlane(PixelPlane src, PixelPlane dst, uint32_t dstWidth, uint32_t dstHeight,
              const PlaneMapping& m);

extern template void MapPlane<1>(PixelPlane, PixelPlane, uint32_t, uint32_t, const PlaneMapping&);
extern template void MapPlane<3>(PixelPlane, PixelPlane, uint32_t, uint32_t, const PlaneMapping&);
