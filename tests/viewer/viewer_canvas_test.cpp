// Painting only the visible part shows what a render of the whole canvas,
// copied from the pan offset, would show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QPainter>

#include "image/qt_bridge.h"
#include "test_images.h"
#include "viewer_canvas.h"

namespace {

const QColor kBackground(20, 200, 90);

QImage Photo(int width, int height) {
  return ToQImage(MakePlasma(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
      .convertToFormat(QImage::Format_RGB32);
}

// The whole canvas drawn at once, the picture stretched into its rectangle
// (scaled beforehand when the painter would keep a scaled copy), then the
// screen's part of it.
QImage WholeCanvasPart(const QImage& picture, const ViewRect& image, const ViewRect& canvas,
                       qsizetype scaledLimit, QRect screenPart) {
  QImage whole(canvas.Width(), canvas.Height(), QImage::Format_RGB32);
  whole.fill(kBackground);
  QPainter painter(&whole);
  const QRect target(image.left, image.top, image.Width(), image.Height());
  if (target.size() == picture.size()) {
    painter.drawImage(target.topLeft(), picture);
  } else if (static_cast<qsizetype>(target.width()) * target.height() <= scaledLimit) {
    painter.drawImage(target.topLeft(), picture.scaled(target.size(), Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation));
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
  }
  painter.end();
  return whole.copy(screenPart);
}

// The window painted by the canvas painter, in the given areas one after
// another, as exposures come.
QImage Window(CanvasPainter& canvas, const QImage& picture, const ViewRect& image, QSize screen,
              QPoint scroll, const std::vector<QRect>& areas) {
  QImage window(screen, QImage::Format_RGB32);
  window.fill(Qt::magenta);  // anything left unpainted shows
  QPainter painter(&window);
  CanvasView view{&picture, image, scroll.x(), scroll.y(), kBackground};
  for (const QRect& area : areas) canvas.Paint(painter, area, view);
  return window;
}

int MaxDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
    }
  return worst;
}

struct Geometry {
  const char* name;
  QSize picture;
  ViewRect image;  // on the canvas
  ViewRect canvas;
  QSize screen;
  QPoint scroll;
  qsizetype scaledLimit;  // pixels a kept scaled copy may have
  int tolerance;          // bilinear sampling of a part rounds a little differently
};

TEST(ViewerCanvas, TheVisiblePartMatchesTheWholeCanvas) {
  const Geometry cases[] = {
      {"own size, panned",
       {300, 200},
       {0, 0, 300, 200},
       {0, 0, 300, 200},
       {120, 90},
       {37, 51},
       0,
       0},
      {"own size, centred", {50, 30}, {35, 30, 85, 60}, {0, 0, 120, 90}, {120, 90}, {0, 0}, 0, 0},
      {"fitted", {300, 200}, {0, 8, 120, 88}, {0, 0, 120, 96}, {120, 96}, {0, 0}, 120 * 96, 0},
      {"zoomed small picture",
       {20, 15},
       {10, 7, 110, 82},
       {0, 0, 120, 90},
       {120, 90},
       {0, 0},
       120 * 90,
       0},
      {"zoomed, panned", {64, 48}, {0, 0, 266, 199}, {0, 0, 266, 199}, {100, 80}, {83, 61}, 0, 1},
      {"zoomed, panned to the far corner",
       {64, 48},
       {0, 0, 266, 199},
       {0, 0, 266, 199},
       {100, 80},
       {166, 119},
       0,
       1},
      {"zoomed wide, centred in height",
       {90, 10},
       {0, 20, 300, 53},
       {0, 0, 300, 80},
       {100, 80},
       {140, 0},
       0,
       1},
  };
  for (const Geometry& g : cases) {
    SCOPED_TRACE(g.name);
    const QImage picture = Photo(g.picture.width(), g.picture.height());
    const QRect screenPart(g.scroll, g.screen);
    const QImage expected = WholeCanvasPart(picture, g.image, g.canvas, g.scaledLimit, screenPart);
    CanvasPainter canvas(g.scaledLimit);
    const QImage whole =
        Window(canvas, picture, g.image, g.screen, g.scroll, {QRect({}, g.screen)});
    EXPECT_LE(MaxDifference(whole, expected), g.tolerance);
    // Exposures of parts of the window paint the same pixels.
    const int w = g.screen.width(), h = g.screen.height();
    const QImage tiled = Window(canvas, picture, g.image, g.screen, g.scroll,
                                {QRect(0, 0, w / 3, h), QRect(w / 3, 0, w - w / 3, h / 2),
                                 QRect(w / 3, h / 2, w - w / 3, h - h / 2)});
    EXPECT_LE(MaxDifference(tiled, expected), g.tolerance);
  }
}

TEST(ViewerCanvas, AZoomedPictureIsSampledWithoutAScaledCopy) {
  const QImage picture = Photo(400, 300);
  CanvasPainter canvas(800 * 600);
  // The fitted view keeps one scaled copy...
  Window(canvas, picture, {100, 75, 300, 225}, {400, 300}, {}, {QRect(0, 0, 400, 300)});
  EXPECT_EQ(canvas.HeldBytes(), 200 * 150 * 4);
  // ... which goes when the picture is zoomed far beyond the limit.
  Window(canvas, picture, {0, 0, 1664, 1248}, {400, 300}, {600, 500}, {QRect(0, 0, 400, 300)});
  EXPECT_EQ(canvas.HeldBytes(), 0);
}

TEST(ViewerCanvas, TransparentPixelsShowTheBackground) {
  QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  picture.setPixel(1, 1, qRgba(255, 0, 0, 255));
  CanvasPainter canvas;
  const QImage window = Window(canvas, picture, {2, 2, 6, 6}, {8, 8}, {}, {QRect(0, 0, 8, 8)});
  EXPECT_EQ(window.pixel(3, 3), qRgb(255, 0, 0));
  EXPECT_EQ(window.pixel(2, 2), kBackground.rgb());
  EXPECT_EQ(window.pixel(0, 0), kBackground.rgb());
}

}  // namespace
