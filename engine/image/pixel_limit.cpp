/*
 * Keeps the process-wide pixel limit and tests image sizes against it.
 */
#include "image/pixel_limit.h"

#include <atomic>

namespace {
std::atomic<uint64_t> g_pixelLimit{kDefaultPixelLimit};
}

uint64_t GetPixelLimit() { return g_pixelLimit.load(std::memory_order_relaxed); }
void SetPixelLimit(uint64_t pixels) { g_pixelLimit.store(pixels, std::memory_order_relaxed); }

bool IsImageSizeAllowed(uint64_t width, uint64_t height) {
  // Sides below 2^31 keep the product below 2^62, so the 64-bit multiplication cannot wrap round
  // and slip under the limit.
  constexpr uint64_t kMaxSide = 0x7FFFFFFF;
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
  return width * height <= GetPixelLimit();
}
