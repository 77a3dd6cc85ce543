#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/dib_types.h"

class CxImage;

// Builds a palette of at most maxColors entries that represents the colours
// of one or more images well (used by the GIF encoder for 24-bit frames).
// Pixels with alpha below 128, and those the transparent index or colour
// marks, are left out. When the images hold at most maxColors distinct colours
// those colours are the palette (in the order first seen); otherwise median cut
// over a 5-5-5 bit histogram chooses them. maxColors is at most 256; the result
// is empty when no pixel is opaque.
std::vector<RgbQuad> BuildPalette(const CxImage* const* images, size_t count, uint32_t maxColors);
