/*
 * Fills and recognises evenly spaced grey palettes with one shared formula, so a ramp filled here
 * also compares equal.
 */
#include "image/grey_ramp.h"

namespace {

// Count must be at least 2, or this divides by zero; of 16 levels, entry 5 is 1275 / 15 = 85.
uint8_t Level(uint32_t i, uint32_t count) { return static_cast<uint8_t>(i * 255 / (count - 1)); }

}  // namespace

void FillGreyRamp(RgbQuad* palette, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t v = Level(i, count);
    palette[i] = RgbQuad{v, v, v, 0};
  }
}

bool IsGreyRamp(const RgbQuad* palette, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t v = Level(i, count);
    if (palette[i].rgbRed != v || palette[i].rgbGreen != v || palette[i].rgbBlue != v) return false;
  }
  return true;
}
