// The engine's only contact with Qt Gui: text drawing and scaled painting.
#include "text_bridge.h"

#include "cx_image.h"

int32_t MeasureTextWidth(const LogFont&, const std::string&) { return 0; }

bool CxImage::DrawStringEx(QPainter*, int32_t, int32_t, const CxTextInfo&, bool) { return false; }
bool CxImage::Stretch(QPainter&, int32_t, int32_t, int32_t, int32_t) const { return false; }
