#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QImage>

#include "image/cx_image.h"

// Qt's image readers as a reference decoder for ours.

// Qt's reading of the bytes (the first frame), or a null image.
inline QImage QtDecode(const std::vector<uint8_t>& bytes, const char* format) {
  return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), format);
}

// The largest difference of any colour or alpha component between our image
// and Qt's reading of the same file; 255 when Qt cannot read it or sees
// another size. A pixel at our transparent index counts as alpha 0, and the
// colour of a pixel both sides hold fully transparent is not compared (it is
// invisible, and readers differ there). ignore(x, y) leaves out pixels the
// two readers define differently on purpose.
inline int DifferenceFromQt(const CxImage& ours, const QImage& reference,
                            const std::function<bool(uint32_t, uint32_t)>& ignore = {}) {
  if (reference.isNull() || reference.width() != static_cast<int>(ours.GetWidth()) ||
      reference.height() != static_cast<int>(ours.GetHeight()))
    return 255;
  const QImage argb = reference.convertToFormat(QImage::Format_ARGB32);
  const bool byIndex = ours.GetBpp() <= 8 && ours.GetTransIndex() >= 0;
  int worst = 0;
  for (uint32_t y = 0; y < ours.GetHeight(); ++y)
    for (uint32_t x = 0; x < ours.GetWidth(); ++x) {
      if (ignore && ignore(x, y)) continue;
      RgbQuad c = ours.GetPixelColor(x, y);
      if (byIndex && ours.GetPixelIndex(x, y) == ours.GetTransIndex()) c.rgbReserved = 0;
      const QRgb q = argb.pixel(static_cast<int>(x), static_cast<int>(y));
      worst = std::max(worst, std::abs(c.rgbReserved - qAlpha(q)));
      if (c.rgbReserved == 0 && qAlpha(q) == 0) continue;
      worst = std::max({worst, std::abs(c.rgbRed - qRed(q)), std::abs(c.rgbGreen - qGreen(q)),
                        std::abs(c.rgbBlue - qBlue(q))});
    }
  return worst;
}
