#pragma once

#include "image/cx_image.h"

// Converts the colours of an image with an embedded RGB or grey ICC profile
// to sRGB (lcms2, perceptual intent) and drops the profile, so that a format
// without profiles shows the same colours. 24-bit images are converted pixel
// by pixel, palette images through their palette; the alpha plane is kept.
// False, with the image unchanged, when it has no profile or one that cannot
// be used (damaged, or for another colour space such as CMYK, whose pixels
// the decoder has already turned into RGB). Safe on separate images from any
// number of threads.
bool ConvertToSrgb(CxImage& image);
