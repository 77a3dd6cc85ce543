/*
 * Paints 3-D borders as nested one-pixel rings: DrawEdge turns the edge bits into palette colours
 * and DrawRing fills the four lines.
 */
#include "edge_drawing.h"

#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QRect>

void DrawRing(QPainter& painter, const QRect& rect, const QColor& topLeft,
              const QColor& bottomRight) {
  if (rect.isEmpty()) return;
  const int x = rect.x();
  const int y = rect.y();
  const int w = rect.width();
  const int h = rect.height();
  // The top and left lines stop one pixel short, leaving the top-right and bottom-left corners to
  // the other colour.
  painter.fillRect(x, y, w - 1, 1, topLeft);
  painter.fillRect(x, y, 1, h - 1, topLeft);
  painter.fillRect(x, y + h - 1, w, 1, bottomRight);
  painter.fillRect(x + w - 1, y, 1, h, bottomRight);
}

void DrawEdge(QPainter& painter, const QRect& rect, unsigned edge, const QPalette& palette) {
  QRect ring = rect;
  // With both outer bits set, raised wins; only an outer ring moves the inner one in by a pixel.
  if (edge & kRaisedOuter) {
    DrawRing(painter, ring, palette.color(QPalette::Midlight), palette.color(QPalette::Shadow));
    ring.adjust(1, 1, -1, -1);
  } else if (edge & kSunkenOuter) {
    DrawRing(painter, ring, palette.color(QPalette::Dark), palette.color(QPalette::Light));
    ring.adjust(1, 1, -1, -1);
  }
  if (edge & kRaisedInner)
    DrawRing(painter, ring, palette.color(QPalette::Light), palette.color(QPalette::Dark));
  else if (edge & kSunkenInner)
    DrawRing(painter, ring, palette.color(QPalette::Shadow), palette.color(QPalette::Midlight));
}
