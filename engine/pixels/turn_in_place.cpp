#include "pixels/turn_in_place.h"

#include <algorithm>
#include <vector>

#include "image/pixel_rows.h"

namespace {

// Pixels of PixelBytes bytes each in a row of width.
template <size_t PixelBytes>
void ReverseRow(uint8_t* row, uint32_t width) {
  uint8_t* a = row;
  uint8_t* b = row + (static_cast<size_t>(width) - 1) * PixelBytes;
  for (; a < b; a += PixelBytes, b -= PixelBytes) std::swap_ranges(a, a + PixelBytes, b);
}

// Row a becomes row b reversed and row b row a reversed.
template <size_t PixelBytes>
void SwapReversed(uint8_t* a, uint8_t* b, uint32_t width) {
  uint8_t* q = b + (static_cast<size_t>(width) - 1) * PixelBytes;
  for (uint32_t x = 0; x < width; ++x, a += PixelBytes, q -= PixelBytes)
    std::swap_ranges(a, a + PixelBytes, q);
}

// Applies the turn to a plane whose rows row(y) hold width pixels of
// PixelBytes each.
template <size_t PixelBytes, typename Row>
void TurnPlane(ImageTurn turn, uint32_t width, uint32_t height, Row&& row) {
  const size_t bytes = static_cast<size_t>(width) * PixelBytes;
  if (turn == ImageTurn::kMirror) {
    for (uint32_t y = 0; y < height; ++y) ReverseRow<PixelBytes>(row(y), width);
    return;
  }
  for (uint32_t y = 0, z = height - 1; y < z; ++y, --z) {
    if (turn == ImageTurn::kFlip)
      std::swap_ranges(row(y), row(y) + bytes, row(z));
    else
      SwapReversed<PixelBytes>(row(y), row(z), width);
  }
  if (turn == ImageTurn::kHalf && height % 2 == 1) ReverseRow<PixelBytes>(row(height / 2), width);
}

// Packed 1- and 4-bit rows: each row is unpacked to a byte per pixel, turned
// as such, and packed again.
void TurnPackedRows(CxImage& image, ImageTurn turn) {
  const uint32_t w = image.GetWidth(), h = image.GetHeight(), bpp = image.GetBpp();
  std::vector<uint8_t> a(w), b(w);
  if (turn == ImageTurn::kMirror) {
    for (uint32_t y = 0; y < h; ++y) {
      UnpackIndices(image.ScanLine(y), bpp, w, a.data());
      std::reverse(a.begin(), a.end());
      PackIndices(a.data(), bpp, w, image.ScanLine(y));
    }
    return;
  }
  for (uint32_t y = 0, z = h - 1; y <= z && z < h; ++y, --z) {
    UnpackIndices(image.ScanLine(y), bpp, w, a.data());
    UnpackIndices(image.ScanLine(z), bpp, w, b.data());
    if (turn == ImageTurn::kHalf) {
      std::reverse(a.begin(), a.end());
      std::reverse(b.begin(), b.end());
    }
    PackIndices(b.data(), bpp, w, image.ScanLine(y));
    PackIndices(a.data(), bpp, w, image.ScanLine(z));
  }
}

}  // namespace

void TurnInPlace(CxImage& image, ImageTurn turn) {
  const uint32_t w = image.GetWidth(), h = image.GetHeight();
  if (turn == ImageTurn::kNone || TurnSwapsSides(turn) || w == 0 || h == 0) return;
  switch (image.GetBpp()) {
    case 24: TurnPlane<3>(turn, w, h, [&](uint32_t y) { return image.ScanLine(y); }); break;
    case 8: TurnPlane<1>(turn, w, h, [&](uint32_t y) { return image.ScanLine(y); }); break;
    default: TurnPackedRows(image, turn); break;
  }
  if (image.AlphaIsValid())
    TurnPlane<1>(turn, w, h, [&](uint32_t y) { return image.AlphaScanLine(y); });
}
