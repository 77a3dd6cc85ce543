// The eight turns at every depth. Those that keep the sides work in place
// (turn_in_place.h); the quarter turns and transposes build the moved pixels
// in a new buffer through one tiled copy loop (plane_mapping.h), so the same
// code serves every such turn, every pixel size and the alpha plane.
#include <cstddef>
#include <vector>

#include "image/cx_image.h"
#include "image/pixel_rows.h"
#include "pixels/plane_mapping.h"
#include "pixels/turn_in_place.h"

namespace {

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

// Builds the pixels, palette and alpha plane of image turned by a turn that
// swaps its sides in out.
bool BuildTurned(CxImage& image, ImageTurn turn, CxImage& out) {
  const uint32_t w = image.GetWidth(), h = image.GetHeight();
  if (!out.Create(h, w, image.GetBpp())) {
    image.SetLastError(out.GetLastError());
    return false;
  }
  const PlaneMapping map = MappingOf(turn, w, h);
  if (image.GetBpp() <= 8) out.SetPalette(image.GetPalette(), image.GetNumColors());
  MapPixels(image, out, map);
  if (image.AlphaIsValid()) {
    out.AlphaCreate();
    MapPlane<1>({image.AlphaScanLine(0), static_cast<ptrdiff_t>(w)},
                {out.AlphaScanLine(0), static_cast<ptrdiff_t>(h)}, h, w, map);
  }
  return true;
}

}  // namespace

bool CxImage::Turn(ImageTurn turn) {
  if (!IsValid()) return false;
  if (!TurnSwapsSides(turn))
    return WithoutThrowing(*this, [&] {
      TurnInPlace(*this, turn);
      return true;
    });
  CxImage out;
  if (!WithoutThrowing(*this, [&] { return BuildTurned(*this, turn, out); })) return false;
  TakePixelsFrom(out);
  return true;
}

bool CxImage::RotateLeft() { return Turn(ImageTurn::kLeft); }
bool CxImage::RotateRight() { return Turn(ImageTurn::kRight); }
bool CxImage::Rotate180() { return Turn(ImageTurn::kHalf); }
bool CxImage::Mirror() { return Turn(ImageTurn::kMirror); }
bool CxImage::Flip() { return Turn(ImageTurn::kFlip); }
