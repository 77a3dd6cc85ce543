#pragma once

#include <cstdint>
#include <string>

#include "colour_ref.h"
#include "image/text_info.h"

class CxImage;
class QColor;
class QFont;
class QImage;

// The engine's one contact with Qt Gui. Text needs a QGuiApplication to exist
// (it may be used from any thread once one does); without it the text
// functions report failure (0, false).

// Width in pixels of one line of text drawn with the font, exactly as
// CxImage::DrawStringEx draws it, so measuring and drawing agree.
int32_t MeasureTextWidth(const LogFont& font, const std::string& text);

// The Qt colour of a colour value 0x00BBGGRR, and back (an alpha is dropped).
QColor QColorFromColorRef(ColorRef colour);
ColorRef ColorRefFromQColor(const QColor& colour);

// The Qt font for a font record.
QFont QFontFromLogFont(const LogFont& lf);

// The font record of a Qt font, as a window reports its own font: lfHeight is
// minus the character height in pixels, the face is the family asked for
// (not the face that substitutes for it); width, escapement, orientation,
// character set, precisions, quality and pitch are 0.
LogFont LogFontFromQFont(const QFont& font);

// A top-down copy of the image: RGB888, or ARGB32 when the image has an
// alpha plane or a transparent index or colour (those pixels get alpha 0);
// palette images are expanded. A null QImage for an empty image.
QImage ToQImage(const CxImage& image);
