#pragma once

#include <cstdint>

#include "codec.h"
#include "cx_image.h"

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

inline bool OrientationSwapsSides(uint8_t orientation) { return orientation >= 5 && orientation <= 8; }

// Turns the pixels of a freshly decoded image upright by its
// GetExifOrientation(), and its original size with them. False when the
// pixels cannot be turned (for want of memory); the image is then to be
// discarded.
bool TurnUpright(CxImage& image);

// The minimum size a decoder should deliver, in stored orientation, for a
// request whose minimum means the upright picture when request.autoOrient.
void StoredMinimumSize(const DecodeRequest& request, uint8_t orientation, uint32_t& minWidth,
                       uint32_t& minHeight);
