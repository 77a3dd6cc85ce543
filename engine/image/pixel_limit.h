#pragma once

#include <cstdint>

// The largest image, in pixels, the engine will allocate. Decoders check a
// file's declared size against it before they allocate anything, so a small
// file claiming gigapixels fails cleanly. The value is process-wide and may be
// changed at any time from any thread (an atomic).
constexpr uint64_t kDefaultPixelLimit = 256ull * 1000 * 1000;

uint64_t GetPixelLimit();
void SetPixelLimit(uint64_t pixels);

// True when an image of width x height may be allocated: both at least 1,
// both at most 2^31-1, and the product within the pixel limit.
bool IsImageSizeAllowed(uint64_t width, uint64_t height);
