#include "viewer_canvas.h"

#include <QPainter>
#include <QRegion>

void CanvasPainter::Paint(QPainter& painter, const QRect& area, const CanvasView& view) {
  const QRect target(view.image.left - view.scrollX, view.image.top - view.scrollY,
                     view.image.Width(), view.image.Height());
  const bool hasPicture = view.picture && !view.picture->isNull();
  const QRect shown = hasPicture ? target & area : QRect();
  if (shown.isEmpty() || view.picture->hasAlphaChannel()) {
    painter.fillRect(area, view.background);
  } else {
    for (const QRect& band : QRegion(area) - QRegion(shown))
      painter.fillRect(band, view.background);
  }
  if (shown.isEmpty()) return;

  const QImage& picture = *view.picture;
  const QSize displayed = target.size();
  const QRect fromTarget = shown.translated(-target.topLeft());
  if (picture.size() == displayed) {
    Forget();
    painter.drawImage(shown.topLeft(), picture, fromTarget);
    return;
  }
  if (static_cast<qsizetype>(displayed.width()) * displayed.height() <= m_scaledLimit) {
    painter.drawImage(shown.topLeft(), ScaledPicture(picture, displayed), fromTarget);
    return;
  }

  // Only the source pixels under the visible part are sampled, with one
  // pixel of margin so the filter sees the same neighbours as it would on
  // the whole canvas; the clip keeps the margin off the window.
  Forget();
  const double sx = static_cast<double>(displayed.width()) / picture.width();
  const double sy = static_cast<double>(displayed.height()) / picture.height();
  const QRectF under(fromTarget.left() / sx, fromTarget.top() / sy, fromTarget.width() / sx,
                     fromTarget.height() / sy);
  const QRect source = under.toAlignedRect().adjusted(-1, -1, 1, 1) & picture.rect();
  const QRectF destination(target.left() + source.left() * sx, target.top() + source.top() * sy,
                           source.width() * sx, source.height() * sy);
  painter.save();
  painter.setClipRect(shown, Qt::IntersectClip);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(destination, picture, source);
  painter.restore();
}

const QImage& CanvasPainter::ScaledPicture(const QImage& picture, QSize size) {
  if (m_scaled.size() != size || m_scaledFrom != picture.cacheKey()) {
    m_scaled = QImage();  // the old copy goes before the new one is made
    m_scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_scaledFrom = picture.cacheKey();
  }
  return m_scaled;
}
