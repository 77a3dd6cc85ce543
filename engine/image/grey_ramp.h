#pragma once

#include <cstdint>

#include "image/dib_types.h"

// The grey ramp of count levels (2..256) from black to white, the palette of
// grey images: entry i is i * 255 / (count - 1) in every channel.
void FillGreyRamp(RgbQuad* palette, uint32_t count);

// True when the colours of the first count entries are that ramp (the
// reserved bytes are not compared).
bool IsGreyRamp(const RgbQuad* palette, uint32_t count);
