// The engine's only contact with Qt Gui: text drawing and scaled painting.
#include "qt_bridge.h"

#include <cmath>

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>

#include "cx_image.h"

int32_t MeasureTextWidth(const LogFont&, const std::string&) { return 0; }
QFont QFontFromLogFont(const LogFont&) { return QFont(); }
QImage ToQImage(const CxImage&) { return QImage(); }

bool CxImage::DrawStringEx(QPainter*, int32_t, int32_t, const CxTextInfo&, bool) { return false; }
bool CxImage::Stretch(QPainter&, int32_t, int32_t, int32_t, int32_t) const { return false; }

LogFont LogFontFromQFont(const QFont& font) {
  LogFont lf;
  int pixels = font.pixelSize();
  // Metrics need a QGuiApplication; without one a point size counts at 96 dpi.
  if (pixels <= 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    pixels = QFontInfo(font).pixelSize();
  if (pixels <= 0) pixels = static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
  lf.lfHeight = -pixels;
  lf.lfWeight = font.weight();
  lf.lfItalic = font.italic() ? 1 : 0;
  lf.lfUnderline = font.underline() ? 1 : 0;
  lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
  lf.lfFaceName = font.family().left(kMaxFaceNameChars).toStdString();
  return lf;
}
