// Quarter turns, half turns and mirrors at every depth. Each builds the moved
// pixels in a new buffer through one tiled copy loop (plane_mapping.h), so
// the same code serves every operation, every pixel size and the alpha plane.
#include <cstddef>
#include <vector>

#include "image/cx_image.h"
#include "image/pixel_rows.h"
#include "pixels/plane_mapping.h"

namespace {

// A mapping of the pixels and whether it swaps width and height.
struct Turning {
  PlaneMapping map;
  bool swapsSides;
};

PixelPlane PixelsOf(CxImage& image) {
  // ScanLine(0) is the last row in memory; the next row down lies one stride lower.
  return {image.ScanLine(0), -static_cast<ptrdiff_t>(image.GetEffWidth())};
}

void MapPixels(CxImage& src, CxImage& dst, const PlaneMapping& m) {
  const uint32_t w = src.GetWidth(), h = src.GetHeight();
  const uint32_t dw = dst.GetWidth(), dh = dst.GetHeight();
  switch (src.GetBpp()) {
    case 24: MapPlane<3>(PixelsOf(src), PixelsOf(dst), dw, dh, m); return;
    case 8: MapPlane<1>(PixelsOf(src), PixelsOf(dst), dw, dh, m); return;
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

// Builds the pixels, palette and alpha plane of image moved by turning in out.
bool BuildTurned(CxImage& image, const Turning& turning, CxImage& out) {
  const uint32_t w = image.GetWidth(), h = image.GetHeight();
  const uint32_t dw = turning.swapsSides ? h : w, dh = turning.swapsSides ? w : h;
  if (!out.Create(dw, dh, image.GetBpp())) {
    image.SetLastError(out.GetLastError());
    return false;
  }
  if (image.GetBpp() <= 8) out.SetPalette(image.GetPalette(), image.GetNumColors());
  MapPixels(image, out, turning.map);
  if (image.AlphaIsValid()) {
    out.AlphaCreate();
    MapPlane<1>({image.AlphaScanLine(0), static_cast<ptrdiff_t>(w)},
                {out.AlphaScanLine(0), static_cast<ptrdiff_t>(dw)}, dw, dh, turning.map);
  }
  return true;
}

}  // namespace

enum class CxImage::Turn : uint8_t { kLeft, kRight, kHalf, kMirror, kFlip };

bool CxImage::TurnPixels(Turn turn) {
  if (!IsValid()) return false;
  const auto w = static_cast<ptrdiff_t>(m_width), h = static_cast<ptrdiff_t>(m_height);
  Turning t{};
  switch (turn) {
    case Turn::kLeft: t = {{0, -1, w - 1, 1, 0, 0}, true}; break;   // counter-clockwise
    case Turn::kRight: t = {{0, 1, 0, -1, 0, h - 1}, true}; break;  // clockwise
    case Turn::kHalf: t = {{-1, 0, w - 1, 0, -1, h - 1}, false}; break;
    case Turn::kMirror: t = {{-1, 0, w - 1, 0, 1, 0}, false}; break;
    case Turn::kFlip: t = {{1, 0, 0, 0, -1, h - 1}, false}; break;
  }
  CxImage out;
  if (!WithoutThrowing(*this, [&] { return BuildTurned(*this, t, out); })) return false;
  TakePixelsFrom(out);
  return true;
}

bool CxImage::RotateLeft() { return TurnPixels(Turn::kLeft); }
bool CxImage::RotateRight() { return TurnPixels(Turn::kRight); }
bool CxImage::Rotate180() { return TurnPixels(Turn::kHalf); }
bool CxImage::Mirror() { return TurnPixels(Turn::kMirror); }
bool CxImage::Flip() { return TurnPixels(Turn::kFlip); }
