/*
 * Packs and unpacks 8-bit colour channels with red in the lowest byte, all usable in constant
 * expressions.
 */
#pragma once

#include <cstdint>

// A colour value 0x00BBGGRR.
using ColorRef = uint32_t;

// The top byte stays 0: (255, 128, 0) gives 0x000080FF.
constexpr ColorRef MakeColorRef(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) |
         (static_cast<ColorRef>(b) << 16);
}
constexpr uint8_t ColorRefRed(ColorRef c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t ColorRefGreen(ColorRef c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t ColorRefBlue(ColorRef c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
