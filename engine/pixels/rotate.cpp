// Quarter turns, half turns and mirrors at every depth. Each builds the moved
// pixels in a new buffer through one tiled copy loop, so the same code serves
// every operation, every pixel size and the alpha plane.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "image/cx_image.h"
#include "image/pixel_rows.h"

namespace {

// Rows of pixels with a signed distance between rows, so a bottom-up bitmap
// reads top-down like any other plane.
struct Plane {
  uint8_t* top;
  ptrdiff_t stride;
};

// Where a destination pixel (dx, dy) comes from:
// sx = ax * dx + bx * dy + cx, sy = ay * dx + by * dy + cy.
struct Mapping {
  ptrdiff_t ax, bx, cx, ay, by, cy;
  bool swapsSides;
};

// Copies every destination pixel from its source in square tiles, so that a
// quarter turn reads and writes within a few cache lines of each plane.
template <size_t N>
void MapPlane(Plane src, Plane dst, uint32_t dstWidth, uint32_t dstHeight, const Mapping& m) {
  constexpr uint32_t kTile = 64;
  const ptrdiff_t step = m.ax * static_cast<ptrdiff_t>(N) + m.ay * src.stride;
  for (uint32_t ty = 0; ty < dstHeight; ty += kTile) {
    const uint32_t yEnd = std::min(ty + kTile, dstHeight);
    for (uint32_t tx = 0; tx < dstWidth; tx += kTile) {
      const uint32_t xEnd = std::min(tx + kTile, dstWidth);
      for (uint32_t dy = ty; dy < yEnd; ++dy) {
        const ptrdiff_t sx = m.ax * tx + m.bx * dy + m.cx;
        const ptrdiff_t sy = m.ay * tx + m.by * dy + m.cy;
        const uint8_t* s = src.top + sy * src.stride + sx * static_cast<ptrdiff_t>(N);
        uint8_t* d = dst.top + dy * dst.stride + static_cast<ptrdiff_t>(tx) * N;
        for (uint32_t dx = tx; dx < xEnd; ++dx, s += step, d += N) std::memcpy(d, s, N);
      }
    }
  }
}

Plane PixelPlane(CxImage& image) {
  // ScanLine(0) is the last row in memory; the next row down lies one stride lower.
  return {image.ScanLine(0), -static_cast<ptrdiff_t>(image.GetEffWidth())};
}

void MapPixels(CxImage& src, CxImage& dst, const Mapping& m) {
  const uint32_t w = src.GetWidth(), h = src.GetHeight();
  const uint32_t dw = dst.GetWidth(), dh = dst.GetHeight();
  switch (src.GetBpp()) {
    case 24: MapPlane<3>(PixelPlane(src), PixelPlane(dst), dw, dh, m); return;
    case 8: MapPlane<1>(PixelPlane(src), PixelPlane(dst), dw, dh, m); return;
    default: break;
  }
  // Packed 1 and 4 bit pixels move as one byte each, then are packed again.
  std::vector<uint8_t> from(static_cast<size_t>(w) * h), to(static_cast<size_t>(dw) * dh);
  for (uint32_t y = 0; y < h; ++y)
    UnpackIndices(src.ScanLine(y), src.GetBpp(), w, from.data() + static_cast<size_t>(y) * w);
  MapPlane<1>({from.data(), static_cast<ptrdiff_t>(w)}, {to.data(), static_cast<ptrdiff_t>(dw)}, dw,
              dh, m);
  for (uint32_t y = 0; y < dh; ++y)
    PackIndices(to.data() + static_cast<size_t>(y) * dw, dst.GetBpp(), dw, dst.ScanLine(y));
}

// Builds the pixels, palette and alpha plane of image moved by m in out.
bool BuildTurned(CxImage& image, const Mapping& m, CxImage& out) {
  const uint32_t w = image.GetWidth(), h = image.GetHeight();
  const uint32_t dw = m.swapsSides ? h : w, dh = m.swapsSides ? w : h;
  if (!out.Create(dw, dh, image.GetBpp())) {
    image.SetLastError(out.GetLastError());
    return false;
  }
  if (image.GetBpp() <= 8) out.SetPalette(image.GetPalette(), image.GetNumColors());
  MapPixels(image, out, m);
  if (image.AlphaIsValid()) {
    out.AlphaCreate();
    MapPlane<1>({image.AlphaScanLine(0), static_cast<ptrdiff_t>(w)},
                {out.AlphaScanLine(0), static_cast<ptrdiff_t>(dw)}, dw, dh, m);
  }
  return true;
}

}  // namespace

enum class CxImage::Turn : uint8_t { kLeft, kRight, kHalf, kMirror, kFlip };

bool CxImage::TurnPixels(Turn turn) {
  if (!IsValid()) return false;
  const auto w = static_cast<ptrdiff_t>(m_width), h = static_cast<ptrdiff_t>(m_height);
  Mapping m{};
  switch (turn) {
    case Turn::kLeft: m = {0, -1, w - 1, 1, 0, 0, true}; break;   // counter-clockwise
    case Turn::kRight: m = {0, 1, 0, -1, 0, h - 1, true}; break;  // clockwise
    case Turn::kHalf: m = {-1, 0, w - 1, 0, -1, h - 1, false}; break;
    case Turn::kMirror: m = {-1, 0, w - 1, 0, 1, 0, false}; break;
    case Turn::kFlip: m = {1, 0, 0, 0, -1, h - 1, false}; break;
  }
  CxImage out;
  if (!WithoutThrowing(*this, [&] { return BuildTurned(*this, m, out); })) return false;
  TakePixelsFrom(out);
  return true;
}

bool CxImage::RotateLeft() { return TurnPixels(Turn::kLeft); }
bool CxImage::RotateRight() { return TurnPixels(Turn::kRight); }
bool CxImage::Rotate180() { return TurnPixels(Turn::kHalf); }
bool CxImage::Mirror() { return TurnPixels(Turn::kMirror); }
bool CxImage::Flip() { return TurnPixels(Turn::kFlip); }
