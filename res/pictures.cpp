/*
 * Paints each picture with QPainter from shapes and text. LoadBitmap and LoadIcon pick a drawing
 * by id, and the two rotation arrows start from a field of the key colour, over which DrawArcArrow
 * lays the arrow. The error picture takes a longer way: its text is painted as a grey mask, cut
 * down to two palette indices in a CxImage, and encoded to GIF bytes by LoadResourceData. The
 * functions share no state beyond the constants, so they may be called in any order.
 */
#include "pictures.h"

#include <cmath>
#include <numbers>

#include <QFont>
#include <QPainter>
#include <QPolygonF>

#include "io/cx_file.h"
#include "resource_ids.h"

namespace res {

namespace {

constexpr QRgb kArrowColour = qRgb(0, 51, 153);
constexpr QRgb kPlaceholderTextColour = qRgb(0, 128, 0);
constexpr RgbQuad kErrorFieldColour{192, 192, 192, 0};
constexpr RgbQuad kErrorTextColour{255, 255, 255, 0};
// Must match the place of kErrorTextColour in the palette of DrawErrorPicture; index 0 is the
// field.
constexpr uint8_t kErrorTextIndex = 1;

QFont DialogFont(bool antialiased) {
  QFont font(QStringLiteral("宋体"), 9);
  if (!antialiased) font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// A picture of width x height pixels of the layout, made of width x height
// times scale device pixels, to be drawn on in layout pixels.
QImage Filled(int width, int height, QRgb colour, double scale) {
  // Rounded to whole device pixels, halves upwards: 16 x 15 at scale 1.5 gives 24 x 23, since 22.5
  // becomes 23.
  QImage image(static_cast<int>(std::lround(width * scale)),
               static_cast<int>(std::lround(height * scale)), QImage::Format_RGB888);
  image.fill(colour);
  // From here a painter on the image works in layout pixels, so the drawing functions use the same
  // coordinates at every scale.
  image.setDevicePixelRatio(scale);
  return image;
}

// A circular arc about centre with an arrowhead at its end. Angles are in
// degrees, counter-clockwise from three o'clock; a negative span runs
// clockwise. Drawn without antialiasing so every pixel is either the arrow
// colour or left as it was: the key colour must stay exact to be masked.
void DrawArcArrow(QImage& image, QPointF centre, double radius, double startDegrees,
                  double spanDegrees) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor(kArrowColour), 2));
  const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  // drawArc counts in sixteenths of a degree: a span of -225 is passed as -3600.
  painter.drawArc(circle, static_cast<int>(startDegrees * 16), static_cast<int>(spanDegrees * 16));

  const double end = (startDegrees + spanDegrees) * std::numbers::pi / 180;
  // The sine is negated because y grows downwards in the image. For DrawRotate90 the end angle is
  // 225 - 225 = 0, which puts the tip at (7.5 + 5, 8) = (12.5, 8).
  const QPointF tip = centre + QPointF(std::cos(end), -std::sin(end)) * radius;
  const double turn = spanDegrees < 0 ? -1 : 1;
  // The tangent of the circle, turned round for a clockwise arc. At end angle 0 with a negative
  // span it is (0, 1), straight down, so that arrowhead's point is (12.5, 11.5) and its base runs
  // from (16, 8) to (9, 8).
  const QPointF along = QPointF(-std::sin(end), -std::cos(end)) * turn;  // direction of travel
  const QPointF outward(std::cos(end), -std::sin(end));
  const QPolygonF head({tip + along * 3.5, tip + outward * 3.5, tip - outward * 3.5});
  // Without this the 2-pixel pen of the arc would also outline the head and make it larger.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(kArrowColour));
  painter.drawPolygon(head);
}

// Clockwise from the lower left, over the top, to three o'clock.
QImage DrawRotate90(double scale) {
  QImage image = Filled(16, 15, kBitmapKeyColour, scale);
  DrawArcArrow(image, QPointF(7.5, 8), 5, 225, -225);
  return image;
}

// Counter-clockwise over the top half, from three o'clock to nine o'clock, where the head points
// down.
QImage DrawRotate180(double scale) {
  QImage image = Filled(22, 19, kBitmapKeyColour, scale);
  DrawArcArrow(image, QPointF(11, 10), 6.5, 0, 180);
  return image;
}

QImage DrawLoadingPlaceholder(double scale) {
  QImage image = Filled(98, 74, qRgb(255, 255, 255), scale);
  QPainter painter(&image);
  // Smoothed text is fine here: the background is plain white, not the key colour, so blended
  // edges spoil no mask.
  painter.setFont(DialogFont(true));
  painter.setPen(QColor(kPlaceholderTextColour));
  painter.drawText(QRect(0, 0, 98, 74), Qt::AlignCenter, QStringLiteral("正在载入"));
  return image;
}

}  // namespace

QImage LoadBitmap(int id, double scale) {
  if (scale <= 0) scale = 1.0;
  switch (id) {
    case picture::kLoadingPlaceholder: return DrawLoadingPlaceholder(scale);
    case picture::kRotate90: return DrawRotate90(scale);
    case picture::kRotate180: return DrawRotate180(scale);
    case picture::kRotateMinus90: {
      // Flipping left to right turns the clockwise arrow into a counter-clockwise one of the same
      // size.
      QImage mirrored = DrawRotate90(scale).mirrored(true, false);
      // Set again so that the result measures 16 x 15 layout pixels whatever ratio the flipped
      // copy carries.
      mirrored.setDevicePixelRatio(scale);
      return mirrored;
    }
    default: return QImage();
  }
}

void PaintAppIcon(QPainter& painter, double size) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // All coordinates below are on a grid of 32 units. At size 64 a unit is 2, so the back
  // photograph starts at (18, 4) and measures 40 x 34.
  const double unit = size / 32.0;
  // Two overlapping photographs: the back one plain, the front one a
  // landscape, standing for many pictures converted at once.
  painter.setPen(QPen(QColor(40, 40, 40), unit));
  painter.setBrush(QColor(250, 250, 250));
  painter.drawRect(QRectF(9 * unit, 2 * unit, 20 * unit, 17 * unit));
  painter.setBrush(QColor(120, 180, 235));
  // Drawn after the back photograph, so it covers the part where they overlap.
  const QRectF front(3 * unit, 11 * unit, 22 * unit, 18 * unit);
  painter.drawRect(front);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(60, 150, 60));
  // Green ground with peaks at (11, 18) and (16 to 19, 20) in units, kept one unit inside the
  // frame at the left, right and bottom so that the dark outline stays visible.
  painter.drawPolygon(
      QPolygonF({QPointF(front.left() + unit, front.bottom() - unit), QPointF(11 * unit, 18 * unit),
                 QPointF(16 * unit, 23 * unit), QPointF(19 * unit, 20 * unit),
                 QPointF(front.right() - unit, front.bottom() - 3 * unit),
                 QPointF(front.right() - unit, front.bottom() - unit)}));
  painter.setBrush(QColor(250, 200, 40));
  painter.drawEllipse(QPointF(19.5 * unit, 15.5 * unit), 2 * unit, 2 * unit);
  painter.restore();
}

QImage DrawAppIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents; what the photographs leave uncovered must be transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  PaintAppIcon(painter, size);
  return image;
}

QIcon LoadIcon(int id) {
  if (id != picture::kAppIcon) return QIcon();
  QIcon icon;
  // The larger sizes serve screens with more device pixels per pixel.
  for (int size : {16, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(DrawAppIcon(size)));
  return icon;
}

CxImage DrawErrorPicture() {
  constexpr int kWidth = 142;
  constexpr int kHeight = 21;
  // A mask rather than the picture itself: 0 is field, 255 is text.
  QImage text(kWidth, kHeight, QImage::Format_Grayscale8);
  text.fill(0);
  {
    // The block ends the painter before the mask's rows are read.
    QPainter painter(&text);
    painter.setFont(DialogFont(false));
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(text.rect(), Qt::AlignCenter, QStringLiteral("文件打开错误!"));
  }
  CxImage image;
  // On failure the image goes back as it is; LoadResourceData tests IsValid() before encoding.
  if (!image.Create(kWidth, kHeight, 1, kFormatGif)) return image;
  const RgbQuad palette[2] = {kErrorFieldColour, kErrorTextColour};
  image.SetPalette(palette, 2);
  image.SetTransIndex(kErrorTextIndex);
  for (int y = 0; y < kHeight; ++y) {
    const uchar* row = text.constScanLine(y);
    // One bit holds no shades, so the mask is cut in the middle: 127 becomes field, 128 becomes
    // text.
    for (int x = 0; x < kWidth; ++x) image.SetPixelIndex(x, y, row[x] >= 128 ? kErrorTextIndex : 0);
  }
  return image;
}

QByteArray LoadResourceData(int id, const QString& type) {
  if (id != picture::kErrorGif || type.compare(QStringLiteral("GIF"), Qt::CaseInsensitive) != 0)
    return QByteArray();
  const CxImage picture = DrawErrorPicture();
  CxMemFile out;
  if (!picture.IsValid() || !picture.Encode(out, kFormatGif)) return QByteArray();
  const std::vector<uint8_t> bytes = out.TakeBuffer();
  // This constructor copies the bytes, so the vector may go when the function returns.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

}  // namespace res
