#pragma once

#include <cstdint>

// The orientation tag (TIFF 6.0 tag 274, taken over by EXIF) tells where the
// stored rows and columns belong when the picture is shown upright:
//
//   value  stored row 0 is   stored column 0 is   made upright by
//   1      top               left                 nothing
//   2      top               right                a mirror
//   3      bottom            right                a half turn
//   4      bottom            left                 a flip
//   5      left              top                  a transpose
//   6      right             top                  a quarter turn clockwise
//   7      right             bottom               a transverse
//   8      left              bottom               a quarter turn counter-clockwise
//
// Values 5 to 8 swap width and height.
inline constexpr uint8_t kOrientationNormal = 1;

// The tag value, or 1 for anything outside 1..8.
inline uint8_t ValidOrientation(uint32_t tag) {
  return tag >= 1 && tag <= 8 ? static_cast<uint8_t>(tag) : kOrientationNormal;
}

inline bool OrientationSwapsSides(uint8_t orientation) {
  return orientation >= 5 && orientation <= 8;
}
