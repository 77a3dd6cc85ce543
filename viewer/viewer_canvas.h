#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include "viewer_layout.h"

class QPainter;

// What the window shows of the canvas: the background colour everywhere and
// the picture stretched into its rectangle, seen from the pan offset.
struct CanvasView {
  const QImage* picture = nullptr;  // null: background only
  ViewRect image;                   // the picture's rectangle on the canvas
  int scrollX = 0;
  int scrollY = 0;
  QColor background;
};

// Paints the visible part of the canvas straight from the decoded picture,
// without ever making a canvas of the zoomed size: what each window pixel
// shows is what a render of the whole canvas copied from the pan offset
// would show there.
//
// A picture shown at its own pixel size is copied as it is. One that is
// scaled to at most scaledLimit pixels (a fitted view, a small picture
// zoomed) is scaled once with an area-averaging filter and kept until the
// picture or its displayed size changes; a larger one (a zoomed photo) is
// sampled bilinearly for the visible part at each paint.
class CanvasPainter {
 public:
  explicit CanvasPainter(qsizetype scaledLimit = 0) : m_scaledLimit(scaledLimit) {}

  void SetScaledLimit(qsizetype pixels) { m_scaledLimit = pixels; }

  // Paints area (window pixels, the painter's coordinates).
  void Paint(QPainter& painter, const QRect& area, const CanvasView& view);

  // Frees the scaled copy.
  void Forget() { m_scaled = QImage(); }
  qsizetype HeldBytes() const { return m_scaled.sizeInBytes(); }

 private:
  const QImage& ScaledPicture(const QImage& picture, QSize size);

  qsizetype m_scaledLimit;
  QImage m_scaled;
  qint64 m_scaledFrom = 0;  // cacheKey of the picture it was made from
};
