#include "pixels/plane_mapping.h"

#include <algorithm>
#include <cstring>

template <size_t PixelBytes>
void MapPlane(PixelPlane src, PixelPlane dst, uint32_t dstWidth, uint32_t dstHeight,
              const PlaneMapping& m) {
  constexpr uint32_t kTile = 64;
  constexpr auto kBytes = static_cast<ptrdiff_t>(PixelBytes);
  const ptrdiff_t step = m.ax * kBytes + m.ay * src.stride;
  for (uint32_t ty = 0; ty < dstHeight; ty += kTile) {
    const uint32_t yEnd = std::min(ty + kTile, dstHeight);
    for (uint32_t tx = 0; tx < dstWidth; tx += kTile) {
      const uint32_t xEnd = std::min(tx + kTile, dstWidth);
      for (uint32_t dy = ty; dy < yEnd; ++dy) {
        const ptrdiff_t sx = m.ax * tx + m.bx * dy + m.cx;
        const ptrdiff_t sy = m.ay * tx + m.by * dy + m.cy;
        const uint8_t* s = src.top + sy * src.stride + sx * kBytes;
        uint8_t* d = dst.top + dy * dst.stride + static_cast<ptrdiff_t>(tx) * kBytes;
        for (uint32_t dx = tx; dx < xEnd; ++dx, s += step, d += PixelBytes)
          std::memcpy(d, s, PixelBytes);
      }
    }
  }
}

template void MapPlane<1>(PixelPlane, PixelPlane, uint32_t, uint32_t, const PlaneMapping&);
template void MapPlane<3>(PixelPlane, PixelPlane, uint32_t, uint32_t, const PlaneMapping&);
