#include "pixels/plane_mapping.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

namespace {

constexpr uint32_t kTile = 64;

// The pixels of the rectangle [x0, x1) x [y0, y1) of the destination, in
// square tiles, so that a quarter turn reads and writes within a few cache
// lines of each plane.
template <size_t PixelBytes>
void MapRectangle(PixelPlane src, PixelPlane dst, uint32_t x0, uint32_t y0, uint32_t x1,
                  uint32_t y1, const PlaneMapping& m) {
  constexpr auto kBytes = static_cast<ptrdiff_t>(PixelBytes);
  const ptrdiff_t step = m.ax * kBytes + m.ay * src.stride;
  for (uint32_t ty = y0; ty < y1; ty += kTile) {
    const uint32_t yEnd = std::min(ty + kTile, y1);
    for (uint32_t tx = x0; tx < x1; tx += kTile) {
      const uint32_t xEnd = std::min(tx + kTile, x1);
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

#if defined(__SSE2__) || defined(_M_X64)
// One 8 x 8 block at (tx, ty) of a quarter turn or transpose of 1-byte
// pixels (m.ax and m.by are 0): the eight source rows its columns come
// from, transposed in registers.
void TurnBlock(PixelPlane src, PixelPlane dst, uint32_t tx, uint32_t ty, const PlaneMapping& m) {
  const ptrdiff_t first = m.bx * static_cast<ptrdiff_t>(ty) + m.cx;  // dst row ty's source column
  const ptrdiff_t left = m.bx > 0 ? first : first - 7;
  __m128i r[8];
  for (int k = 0; k < 8; ++k) {
    const ptrdiff_t sy = m.ay * (static_cast<ptrdiff_t>(tx) + k) + m.cy;
    r[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src.top + sy * src.stride + left));
  }
  const __m128i b0 = _mm_unpacklo_epi8(r[0], r[1]), b1 = _mm_unpacklo_epi8(r[2], r[3]);
  const __m128i b2 = _mm_unpacklo_epi8(r[4], r[5]), b3 = _mm_unpacklo_epi8(r[6], r[7]);
  const __m128i c0 = _mm_unpacklo_epi16(b0, b1), c1 = _mm_unpackhi_epi16(b0, b1);
  const __m128i c2 = _mm_unpacklo_epi16(b2, b3), c3 = _mm_unpackhi_epi16(b2, b3);
  // Each holds two columns of the source (two rows of the block), j and j + 1.
  const __m128i pairs[4] = {_mm_unpacklo_epi32(c0, c2), _mm_unpackhi_epi32(c0, c2),
                            _mm_unpacklo_epi32(c1, c3), _mm_unpackhi_epi32(c1, c3)};
  for (int j = 0; j < 8; ++j) {
    const __m128i pair = pairs[j / 2];
    const __m128i row = j % 2 ? _mm_srli_si128(pair, 8) : pair;
    const ptrdiff_t dy = static_cast<ptrdiff_t>(ty) + (m.bx > 0 ? j : 7 - j);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst.top + dy * dst.stride + tx), row);
  }
}

// A quarter turn or transpose of 1-byte pixels: whole 8 x 8 blocks in
// registers, tile by tile, the edges one pixel at a time.
void TurnInBlocks(PixelPlane src, PixelPlane dst, uint32_t dstWidth, uint32_t dstHeight,
                  const PlaneMapping& m) {
  const uint32_t blocksWidth = dstWidth / 8 * 8, blocksHeight = dstHeight / 8 * 8;
  for (uint32_t ty = 0; ty < blocksHeight; ty += kTile)
    for (uint32_t tx = 0; tx < blocksWidth; tx += kTile)
      for (uint32_t y = ty; y < std::min(ty + kTile, blocksHeight); y += 8)
        for (uint32_t x = tx; x < std::min(tx + kTile, blocksWidth); x += 8)
          TurnBlock(src, dst, x, y, m);
  MapRectangle<1>(src, dst, blocksWidth, 0, dstWidth, dstHeight, m);
  MapRectangle<1>(src, dst, 0, blocksHeight, blocksWidth, dstHeight, m);
}
#endif

}  // namespace

template <size_t PixelBytes>
void MapPlane(PixelPlane src, PixelPlane dst, uint32_t dstWidth, uint32_t dstHeight,
              const PlaneMapping& m) {
#if defined(__SSE2__) || defined(_M_X64)
  if constexpr (PixelBytes == 1) {
    if (m.ax == 0) {
      TurnInBlocks(src, dst, dstWidth, dstHeight, m);
      return;
    }
  }
#endif
  MapRectangle<PixelBytes>(src, dst, 0, 0, dstWidth, dstHeight, m);
}

template void MapPlane<1>(PixelPlane, PixelPlane, uint32_t, uint32_t, const PlaneMapping&);
template void MapPlane<3>(PixelPlane, PixelPlane, uint32_t, uint32_t, const PlaneMapping&);
