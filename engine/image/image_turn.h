#pragma once

#include <cstdint>

#include "image/orientation.h"

// The eight ways of turning and mirroring a picture. Each value is the
// orientation tag value that the turn makes upright (orientation.h), so a
// decoded tag converts straight into the turn it asks for.
enum class ImageTurn : uint8_t {
  kNone = 1,
  kMirror = 2,      // left-right
  kHalf = 3,        // 180 degrees
  kFlip = 4,        // top-bottom
  kTranspose = 5,   // rows become columns: a quarter turn clockwise, then a mirror
  kRight = 6,       // 90 degrees clockwise
  kTransverse = 7,  // a quarter turn counter-clockwise, then a mirror
  kLeft = 8,        // 90 degrees counter-clockwise
};

// The turn that makes a picture stored with this orientation tag upright.
inline ImageTurn UprightTurn(uint8_t orientation) {
  return static_cast<ImageTurn>(ValidOrientation(orientation));
}

inline bool TurnSwapsSides(ImageTurn turn) {
  return OrientationSwapsSides(static_cast<uint8_t>(turn));
}

// A turn as the 2 x 2 matrix that moves a point (x, y) about the picture's
// centre, y pointing down: x' = xx * x + xy * y, y' = yx * x + yy * y.
struct TurnMatrix {
  int xx, xy, yx, yy;
  friend bool operator==(const TurnMatrix&, const TurnMatrix&) = default;
};

constexpr TurnMatrix MatrixOf(ImageTurn turn) {
  switch (turn) {
    case ImageTurn::kMirror: return {-1, 0, 0, 1};
    case ImageTurn::kHalf: return {-1, 0, 0, -1};
    case ImageTurn::kFlip: return {1, 0, 0, -1};
    case ImageTurn::kTranspose: return {0, 1, 1, 0};
    case ImageTurn::kRight: return {0, -1, 1, 0};
    case ImageTurn::kTransverse: return {0, -1, -1, 0};
    case ImageTurn::kLeft: return {0, 1, -1, 0};
    default: return {1, 0, 0, 1};
  }
}

// Whether the turned picture runs the source's columns (x) or rows (y)
// backwards: its first column or row then comes from the source's last.
constexpr bool TurnReversesColumns(ImageTurn turn) {
  const TurnMatrix t = MatrixOf(turn);
  return t.xx + t.yx < 0;
}
constexpr bool TurnReversesRows(ImageTurn turn) {
  const TurnMatrix t = MatrixOf(turn);
  return t.xy + t.yy < 0;
}

// The one turn that does what first and then second do.
constexpr ImageTurn FollowedBy(ImageTurn first, ImageTurn second) {
  const TurnMatrix a = MatrixOf(first), b = MatrixOf(second);
  const TurnMatrix product{b.xx * a.xx + b.xy * a.yx, b.xx * a.xy + b.xy * a.yy,
                           b.yx * a.xx + b.yy * a.yx, b.yx * a.xy + b.yy * a.yy};
  for (uint8_t value = 1; value <= 8; ++value)
    if (MatrixOf(static_cast<ImageTurn>(value)) == product) return static_cast<ImageTurn>(value);
  return ImageTurn::kNone;  // not reached: the eight turns are closed under composition
}
