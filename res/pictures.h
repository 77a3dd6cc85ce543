#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QRgb>
#include <QString>

class QPainter;

#include "image/cx_image.h"

// The program's pictures, drawn by code when asked for rather than stored as
// files: the loading placeholder, the rotation arrows, the application icon
// and the error GIF. Each call draws anew, so nothing is shared between
// threads. Text is drawn with the dialog font, so a QGuiApplication must exist
// and the font substitutions be installed.
namespace res {

// The background of the rotation arrows, made transparent when they are shown.
inline constexpr QRgb kBitmapKeyColour = qRgb(214, 211, 206);

// Bitmaps 134 to 137 (res::picture) as 24-bit images; null for another id.
// Drawn at scale device pixels per pixel (the screen's device pixel ratio,
// which the image carries), so they stay crisp on dense screens; their size
// in layout pixels is the same at every scale.
QImage LoadBitmap(int id, double scale = 1.0);

// The application icon 128, square, of the given size in pixels.
QImage DrawAppIcon(int size);
// Paints the application icon into the square (0, 0, size, size) of the
// painter's coordinates; DrawAppIcon and the installed icon files use it.
void PaintAppIcon(QPainter& painter, double size);
// Icon 128 with its pictures of 16, 32, 48 and 64 pixels square; a null
// icon for another id.
QIcon LoadIcon(int id);

// The 142 x 21 error picture: a 1-bit image whose palette holds a grey field
// colour and the text colour, the text colour being the transparent index.
CxImage DrawErrorPicture();

// The bytes of a custom resource: type "GIF", id 153, the error picture as a
// one-frame GIF89a. Empty for an unknown resource or when encoding fails.
QByteArray LoadResourceData(int id, const QString& type);

}  // namespace res
