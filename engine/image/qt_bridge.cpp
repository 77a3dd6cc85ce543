// The engine's only contact with Qt Gui: fonts, text drawing and scaled painting.
#include "image/qt_bridge.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <new>

#include "image/cx_image.h"
#include "image/pixel_rows.h"
#include "pixels/resample.h"

namespace {

// Far beyond any watermark; keeps absurd records from asking for giant glyphs.
constexpr int kMaxPixelSize = 16384;

bool HaveGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The drawing font: the record's font, aliased when the record asks for it.
QFont DrawingFont(const CxTextInfo& text) {
  QFont font = QFontFromLogFont(text.lfont);
  if (!text.smooth) font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// Blends a premultiplied ARGB layer over the 24-bit pixels at (left, top);
// with markAlpha the alpha plane takes the layer's coverage too.
void BlendLayer(const QImage& layer, int left, int top, bool markAlpha, CxImage& image) {
  for (int ly = 0; ly < layer.height(); ++ly) {
    const auto* src = reinterpret_cast<const QRgb*>(layer.constScanLine(ly));
    const auto y = static_cast<uint32_t>(top + ly);
    uint8_t* dst = image.ScanLine(y) + 3 * static_cast<size_t>(left);
    uint8_t* alpha = markAlpha ? image.AlphaScanLine(y) : nullptr;
    for (int lx = 0; lx < layer.width(); ++lx, dst += 3) {
      const QRgb p = src[lx];
      const int a = qAlpha(p);
      if (a == 0) continue;
      const int keep = 255 - a;
      dst[0] = static_cast<uint8_t>(qBlue(p) + (dst[0] * keep + 127) / 255);
      dst[1] = static_cast<uint8_t>(qGreen(p) + (dst[1] * keep + 127) / 255);
      dst[2] = static_cast<uint8_t>(qRed(p) + (dst[2] * keep + 127) / 255);
      if (alpha) {
        uint8_t& d = alpha[left + lx];
        d = static_cast<uint8_t>(a + (d * keep + 127) / 255);
      }
    }
  }
}

}  // namespace

// Cell heights and widths need font metrics, so a QGuiApplication; without
// one lfHeight > 0 is taken as the character height and lfWidth is ignored.
QFont QFontFromLogFont(const LogFont& lf) {
  QFont font;
  if (!lf.lfFaceName.empty()) font.setFamilies({FromUtf8(lf.lfFaceName)});
  const bool metrics = HaveGuiApplication();
  const int pixels =
      static_cast<int>(std::min<int64_t>(std::abs(int64_t{lf.lfHeight}), kMaxPixelSize));
  if (lf.lfHeight < 0 || (lf.lfHeight > 0 && !metrics)) {
    font.setPixelSize(pixels);
  } else if (lf.lfHeight > 0) {
    // A cell height (ascent plus descent): find the character height that gives it.
    font.setPixelSize(pixels);
    const double cell = QFontMetricsF(font).height();
    if (cell > 0)
      font.setPixelSize(
          std::clamp(static_cast<int>(std::lround(pixels * pixels / cell)), 1, kMaxPixelSize));
  }
  if (lf.lfWidth > 0 && metrics) {
    const double average = QFontMetricsF(font).averageCharWidth();
    if (average > 0)
      font.setStretch(
          std::clamp(static_cast<int>(std::lround(100.0 * lf.lfWidth / average)), 1, 4000));
  }
  font.setWeight(static_cast<QFont::Weight>(lf.lfWeight <= 0 ? 400 : std::min(lf.lfWeight, 1000)));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  return font;
}

// Without a QGuiApplication a point size counts at 96 dpi.
LogFont LogFontFromQFont(const QFont& font) {
  LogFont lf;
  int pixels = font.pixelSize();
  if (pixels <= 0 && HaveGuiApplication()) pixels = QFontInfo(font).pixelSize();
  if (pixels <= 0) pixels = static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
  lf.lfHeight = -pixels;
  lf.lfWeight = font.weight();
  lf.lfItalic = font.italic() ? 1 : 0;
  lf.lfUnderline = font.underline() ? 1 : 0;
  lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
  lf.lfFaceName = font.family().left(kMaxFaceNameChars).toStdString();
  return lf;
}

int32_t MeasureTextWidth(const LogFont& font, const std::string& text) {
  if (!HaveGuiApplication()) return 0;
  return QFontMetrics(QFontFromLogFont(font)).horizontalAdvance(FromUtf8(text));
}

QImage ToQImage(const CxImage& image) {
  if (!image.IsValid()) return QImage();
  const int w = static_cast<int>(image.GetWidth()), h = static_cast<int>(image.GetHeight());
  try {
    RowReader reader(image);
    if (reader.HasTransparency()) {
      QImage out(w, h, QImage::Format_ARGB32);
      if (out.isNull()) return out;
      std::vector<uint8_t> bgra(4 * static_cast<size_t>(w));
      for (int y = 0; y < h; ++y) {
        reader.Bgra(static_cast<uint32_t>(y), bgra.data());
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
          const uint8_t* p = &bgra[4 * static_cast<size_t>(x)];
          line[x] = qRgba(p[2], p[1], p[0], p[3]);
        }
      }
      return out;
    }
    QImage out(w, h, QImage::Format_RGB888);
    if (out.isNull()) return out;
    for (int y = 0; y < h; ++y) {
      uint8_t* line = out.scanLine(y);
      reader.Bgr(static_cast<uint32_t>(y), line);
      for (int x = 0; x < w; ++x) std::swap(line[3 * x], line[3 * x + 2]);
    }
    return out;
  } catch (const std::bad_alloc&) {
    return QImage();
  }
}

// The painter stands for the caller's device context in the drawing
// interface; the text goes into the image's own pixels, so it is not used.
bool CxImage::DrawStringEx(QPainter* /*painter*/, int32_t x, int32_t y, const CxTextInfo& text,
                           bool alpha) {
  if (!IsValid() || !HaveGuiApplication()) return false;
  if (text.text.empty()) return true;
  const QString str = FromUtf8(text.text);
  const QFont font = DrawingFont(text);
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(str);
  const int height = metrics.height();
  const int descent = metrics.descent();

  // Text space: (0, 0) is the anchor at the left end of the bottom edge, the
  // baseline lies descent above it. lfEscapement turns the text about the
  // anchor, counter-clockwise on the screen.
  const QTransform toImage =
      QTransform::fromTranslate(x, y).rotate(-text.lfont.lfEscapement / 10.0);
  const QRectF box(0, -height, width, height);
  // Ink may overhang the advance box (italics, bearings); antialiasing adds a pixel.
  const QRectF ink = metrics.boundingRect(str).translated(0, -descent).adjusted(-2, -2, 2, 2);
  const QRect area = toImage.mapRect(box.united(ink)).toAlignedRect() &
                     QRect(0, 0, static_cast<int>(m_width), static_cast<int>(m_height));
  if (area.isEmpty()) return true;

  QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
  if (layer.isNull()) return false;
  layer.fill(Qt::transparent);
  {
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::TextAntialiasing, text.smooth);
    painter.setTransform(toImage * QTransform::fromTranslate(-area.left(), -area.top()));
    if (text.opaque) painter.fillRect(box, QColorFromColorRef(text.bcolor));
    painter.setFont(font);
    painter.setPen(QColorFromColorRef(text.fcolor));
    painter.drawText(QPointF(0, -descent), str);
  }
  if (m_bpp <= 8 && !IncreaseBpp(24)) return false;
  BlendLayer(layer, area.left(), area.top(), alpha && AlphaIsValid(), *this);
  return true;
}

bool CxImage::Stretch(QPainter& painter, int32_t x, int32_t y, int32_t width,
                      int32_t height) const {
  if (!IsValid() || !painter.isActive() || width <= 0 || height <= 0) return false;
  // The engine's own filter scales, and only the scaled pixels are turned
  // into a QImage: thumbnails of large photos stay cheap.
  QImage image;
  if (static_cast<uint32_t>(width) == m_width && static_cast<uint32_t>(height) == m_height) {
    image = ToQImage(*this);
  } else {
    try {
      CxImage scaled;
      if (!ResampleInto(*this, static_cast<uint32_t>(width), static_cast<uint32_t>(height), scaled))
        return false;
      image = ToQImage(scaled);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  if (image.isNull()) return false;
  painter.drawImage(QPoint(x, y), image);
  return true;
}

QColor QColorFromColorRef(ColorRef colour) {
  return QColor(ColorRefRed(colour), ColorRefGreen(colour), ColorRefBlue(colour));
}

ColorRef ColorRefFromQColor(const QColor& colour) {
  return MakeColorRef(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                      static_cast<uint8_t>(colour.blue()));
}
