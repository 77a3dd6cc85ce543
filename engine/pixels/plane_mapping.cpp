#include "pixels/plane_mapping.h"

#include <algorithm>
#include <cstring>

PlaneMapping MappingOf(ImageTurn turn, uint32_t srcWidth, uint32_t srcHeight) {
  // The turn's matrix moves source points to destination points; being a
  // rotation or reflection, its transpose moves them back.
  const TurnMatrix t = MatrixOf(turn);
  const ptrdiff_t ax = t.xx, bx = t.yx, ay = t.xy, by = t.yy;
  const ptrdiff_t cx = ax < 0 || bx < 0 ? static_cast<ptrdiff_t>(srcWidth) - 1 : 0;
  const ptrdiff_t cy = ay < 0 || by < 0 ? static_cast<ptrdiff_t>(srcHeight) - 1 : 0;
  return {ax, bx, cx, ay, by, cy};
}

PlaneMapping BandMappingOf(ImageTurn turn, uint32_t srcWidth, uint32_t srcHeight, uint32_t first) {
  PlaneMapping m = MappingOf(turn, srcWidth, srcHeight);
  m.cx += m.bx * static_cast<ptrdiff_t>(first);
  m.cy += m.by * static_cast<ptrdiff_t>(first);
  return m;
}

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
