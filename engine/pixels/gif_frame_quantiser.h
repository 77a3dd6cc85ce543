#pragma once

#include <cstdint>
#include <vector>

#include "image/cx_image.h"

// A 24-bit frame mapped onto a GIF colour table.
struct QuantisedFrame {
  CxImage indices;             // 8-bit pixels, every index inside table
  std::vector<RgbQuad> table;  // 2..256 entries, a power of two
  int32_t transIndex = -1;     // the index of the transparent pixels, -1 when there are none
};

// Maps 24-bit frames onto palettes built for them: one palette shared by all
// of them, or one per frame. Transparent pixels (alpha below 128, or equal to
// the transparent colour when the frame's transparent index is >= 0) are left
// out of the palette and get an index of their own, whose colour is the
// frame's transparent colour. Fills out with one entry per frame, in order.
// False when a palette cannot be built or the mapping fails.
bool QuantiseFrames(const std::vector<const CxImage*>& frames, bool sharedPalette,
                    std::vector<QuantisedFrame>& out);
