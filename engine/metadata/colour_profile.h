#pragma once

#include <cstdint>

#include "image/cx_image.h"

// What becomes of the profile once the pixels are sRGB.
enum class SrgbTag {
  Drop,  // no profile: for a format without profiles, and untagged means sRGB anyway
  Keep,  // the sRGB profile, for a format that writes profiles
};

// Converts the colours of an image with an embedded RGB or grey ICC profile
// to sRGB (lcms2, perceptual intent) and drops the profile or tags the image
// with the sRGB profile. 24-bit images are converted pixel by pixel, palette
// images through their palette; the alpha plane is kept. Under a grey
// profile each channel goes through the grey tone curve, so that grey pixels
// turned into colour ones (resized, watermarked) convert as grey. False, with
// the image unchanged, when it has no profile or one that cannot be used
// (damaged, or for another colour space such as CMYK, whose pixels the
// decoder has already turned into RGB). Safe on separate images from any
// number of threads.
bool ConvertToSrgb(CxImage& image, SrgbTag tag = SrgbTag::Drop);

// Before encoding, for a format that writes profiles: a profile stays only
// beside pixels of its own colour space, as the encoder will store them
// (greyPixels: as grey samples). Pixels that left the profile's space (grey
// ones now colour, or colour ones stored as grey) are converted to sRGB and
// tagged sRGB; a profile of any other space, or one that cannot be used, is
// dropped.
void FitProfileToPixels(CxImage& image, bool greyPixels);
