/*
 * Removes or maps transparency for formats that cannot hold it. Both functions read pixels through
 * RowReader as BGRA, so an alpha plane, a transparent index and a transparent colour all arrive as
 * one alpha byte.
 */
#include "pixels/transparency.h"

#include "image/pixel_rows.h"

namespace {

constexpr uint8_t kHalfOpaque = 128;

// Adding 127 rounds to nearest: black at alpha 128 gives (0 + 32385 + 127) / 255 = 127. Alpha 255
// returns the value unchanged.
uint8_t OverWhite(uint8_t value, uint8_t alpha) {
  return static_cast<uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

bool Flatten(CxImage& image) {
  RowReader reader(image);
  if (!reader.HasTransparency()) return true;
  const int32_t key = image.GetTransIndex();
  // With an index as the only transparency, recolouring one palette entry is enough and no pixel
  // changes.
  if (image.GetBpp() <= 8 && !image.AlphaIsValid() && key >= 0 &&
      static_cast<uint32_t>(key) < image.GetNumColors()) {
    image.GetPalette()[key] = RgbQuad{255, 255, 255, 0};
    image.SetTransIndex(-1);
    return true;
  }
  if (image.GetBpp() <= 8 && !image.IncreaseBpp(24)) return false;
  // A new reader, because the first was made before the image's depth may have changed.
  RowReader raised(image);
  std::vector<uint8_t> bgra(4 * static_cast<size_t>(image.GetWidth()));
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    raised.Bgra(y, bgra.data());
    uint8_t* row = image.ScanLine(y);
    for (uint32_t x = 0; x < image.GetWidth(); ++x) {
      const uint8_t* px = bgra.data() + 4 * static_cast<size_t>(x);
      for (int c = 0; c < 3; ++c) row[3 * static_cast<size_t>(x) + c] = OverWhite(px[c], px[3]);
    }
  }
  // The pixels now hold the blended colours, so the alpha must go or it would be applied again.
  image.AlphaDelete();
  image.SetTransIndex(-1);
  return true;
}

}  // namespace

bool FlattenOntoWhite(CxImage& image) {
  if (!image.IsValid()) return false;
  return WithoutThrowing(image, [&] { return Flatten(image); });
}

std::vector<uint8_t> TransparentPixels(const CxImage& image) {
  if (!image.IsValid()) return {};
  RowReader reader(image);
  if (!reader.HasTransparency()) return {};
  const uint32_t w = image.GetWidth();
  std::vector<uint8_t> clear(static_cast<size_t>(w) * image.GetHeight());
  std::vector<uint8_t> bgra(4 * static_cast<size_t>(w));
  bool any = false;
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    reader.Bgra(y, bgra.data());
    uint8_t* out = clear.data() + static_cast<size_t>(y) * w;
    for (uint32_t x = 0; x < w; ++x) {
      out[x] = bgra[4 * static_cast<size_t>(x) + 3] < kHalfOpaque ? 1 : 0;
      any = any || out[x];
    }
  }
  if (!any) clear.clear();
  return clear;
}
