// The engine's only contact with Qt Gui: text drawing and scaled painting.
#include "qt_bridge.h"

#include <QFont>
#include <QImage>

#include "cx_image.h"

int32_t MeasureTextWidth(const LogFont&, const std::string&) { return 0; }
QFont QFontFromLogFont(const LogFont&) { return QFont(); }
QImage ToQImage(const CxImage&) { return QImage(); }

bool CxImage::DrawStringEx(QPainter*, int32_t, int32_t, const CxTextInfo&, bool) { return false; }
bool CxImage::Stretch(QPainter&, int32_t, int32_t, int32_t, int32_t) const { return false; }
