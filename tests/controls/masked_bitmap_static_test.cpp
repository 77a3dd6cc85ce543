/*
 * Draws a CMaskedBitmapStatic over a green parent and reads back single pixels. They show which
 * bitmap colours let the parent through and what fills a control larger than its bitmap.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "masked_bitmap_static.h"

namespace {

const QColor kBackground(0, 160, 0);

// The control over a parent with a plain background, drawn as the screen
// shows it.
QImage DrawOverBackground(const QImage& bitmap, QSize controlSize) {
  QWidget parent;
  parent.setAutoFillBackground(true);
  QPalette palette = parent.palette();
  palette.setColor(QPalette::Window, kBackground);
  parent.setPalette(palette);
  // Leaves a margin of 2 pixels on each side of the control, which sits at (2, 2).
  parent.resize(controlSize + QSize(4, 4));
  auto* control = new CMaskedBitmapStatic(&parent);
  control->setPixmap(QPixmap::fromImage(bitmap));
  control->setGeometry(QRect(QPoint(2, 2), controlSize));
  // Grabs the parent, not the control, so that its background shows where the control draws
  // nothing.
  return parent.grab().toImage().copy(QRect(QPoint(2, 2), controlSize));
}

}  // namespace

TEST(MaskedBitmapStatic, OnlyTheExactKeyColourShowsTheBackground) {
  struct Case {
    QRgb pixel;
    bool drawn;
  };
  const Case cases[] = {
      {qRgb(214, 211, 206), false}, {qRgb(218, 215, 210), true}, {qRgb(215, 211, 206), true},
      {qRgb(214, 212, 206), true},  {qRgb(214, 211, 205), true}, {qRgb(0, 0, 0), true},
  };
  // RGB888 carries no alpha, so a see-through pixel can only come from its colour.
  QImage bitmap(static_cast<int>(std::size(cases)), 1, QImage::Format_RGB888);
  for (int x = 0; x < bitmap.width(); ++x) bitmap.setPixel(x, 0, cases[x].pixel);

  const QImage shown = DrawOverBackground(bitmap, bitmap.size());
  for (int x = 0; x < bitmap.width(); ++x) {
    SCOPED_TRACE(x);
    const QRgb expected = cases[x].drawn ? cases[x].pixel : kBackground.rgb();
    EXPECT_EQ(shown.pixel(x, 0) & 0xFFFFFF, expected & 0xFFFFFF);
  }
}

TEST(MaskedBitmapStatic, AreaBeyondTheBitmapIsMagenta) {
  QImage bitmap(2, 2, QImage::Format_RGB888);
  bitmap.fill(CMaskedBitmapStatic::kKeyColour);
  const QImage shown = DrawOverBackground(bitmap, QSize(4, 3));
  EXPECT_EQ(shown.pixel(1, 1) & 0xFFFFFF, kBackground.rgb() & 0xFFFFFF);
  // In a 4x3 control the 2x2 bitmap ends before x = 2 and y = 2, so (3, 0) lies to its right and
  // (0, 2) below it.
  EXPECT_EQ(shown.pixel(3, 0) & 0xFFFFFF, qRgb(255, 0, 255) & 0xFFFFFF);
  EXPECT_EQ(shown.pixel(0, 2) & 0xFFFFFF, qRgb(255, 0, 255) & 0xFFFFFF);
}
