#pragma once

#include <QColor>

#include "colour_ref.h"

// Between the program's 0x00BBGGRR colour values and the toolkit's colours
// (opaque; an alpha is dropped).
inline QColor ToQColor(ColorRef colour) {
  return QColor(ColorRefRed(colour), ColorRefGreen(colour), ColorRefBlue(colour));
}

inline ColorRef ToColorRef(const QColor& colour) {
  return MakeColorRef(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                      static_cast<uint8_t>(colour.blue()));
}
