#include "masked_bitmap_static.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>

void CMaskedBitmapStatic::paintEvent(QPaintEvent* event) {
  const QPixmap picture = pixmap();
  if (picture.isNull()) {
    QLabel::paintEvent(event);
    return;
  }
  // The picture over magenta at the control's size (in device pixels, so a
  // picture drawn for a dense screen stays crisp), so an uncovered part
  // shows magenta; then every pixel of the key colour is masked out.
  const double scale = devicePixelRatioF();
  QImage image(size() * scale, QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  image.fill(qRgb(255, 0, 255));
  {
    QPainter canvas(&image);
    canvas.drawPixmap(0, 0, picture);
  }
  QPixmap masked = QPixmap::fromImage(image);
  masked.setMask(QBitmap::fromImage(image.createMaskFromColor(kKeyColour, Qt::MaskInColor)));
  QPainter(this).drawPixmap(0, 0, masked);
}
