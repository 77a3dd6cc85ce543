#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dib_types.h"

class CxImage;

// Builds a palette of at most maxColors entries that represents the colours
// of one or more images well (used by the GIF encoder for 24-bit frames).
// Pixels with alpha below 128 are left out.
std::vector<RgbQuad> BuildPalette(const CxImage* const* images, size_t count, uint32_t maxColors);
