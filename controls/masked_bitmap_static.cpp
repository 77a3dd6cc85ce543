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
  // The picture over magenta at the control's size, so an uncovered part
  // shows magenta; then every pixel of the key colour is masked out.
  QImage image(size(), QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 255));
  {
    QPainter canvas(&image);
    canvas.drawPixmap(0, 0, picture);
  }
  QPixmap masked = QPixmap::fromImage(image);
  masked.setMask(QBitmap::fromImage(image.createMaskFromColor(kKeyColour, Qt::MaskInColor)));
  QPainter(this).drawPixmap(0, 0, masked);
}
