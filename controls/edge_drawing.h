#pragma once

class QColor;
class QPainter;
class QPalette;
class QRect;

// Classic 3-D edges: one-pixel rings in the palette's light and shadow
// roles, the outer ring on the rectangle's border and the inner one just
// inside it (a single ring of either kind lies on the border).
//   raised outer: Midlight above and left, Shadow below and right
//   raised inner: Light above and left, Dark below and right
//   sunken outer: Dark above and left, Light below and right
//   sunken inner: Shadow above and left, Midlight below and right
enum EdgeBorder : unsigned {
  kRaisedOuter = 0x1,
  kSunkenOuter = 0x2,
  kRaisedInner = 0x4,
  kSunkenInner = 0x8,
  kEdgeRaised = kRaisedOuter | kRaisedInner,
  kEdgeSunken = kSunkenOuter | kSunkenInner,
};

void DrawEdge(QPainter& painter, const QRect& rect, unsigned edge, const QPalette& palette);

// A one-pixel ring: the top and left lines in one colour, the bottom and
// right ones (corners included) in the other.
void DrawRing(QPainter& painter, const QRect& rect, const QColor& topLeft,
              const QColor& bottomRight);
