#pragma once

#include <cstdint>
#include <vector>

#include "image/cx_image.h"

// Which images the encoders store as grey samples rather than colour ones:
// the one place the encoders and the conversion (which fits colour profiles
// to what is stored, colour_profile.h) learn it from.

// JPEG: a palette image whose colours in use are all grey.
bool JpegEncodesAsGrey(const CxImage& image);
// PNG: an image on the full grey ramp of its depth; with an alpha plane only
// at 8 bits (grey and alpha).
bool PngEncodesAsGrey(const CxImage& image);
// TIFF: an 8-bit image on the 256-level grey ramp (min-is-black).
bool TiffEncodesAsGrey(const CxImage& image);
// By output type; false for formats that store colour only.
bool EncodesAsGrey(const CxImage& image, uint32_t imageType);

// The image's profile when it fits the pixels as the encoder stores them
// (IccProfileSpace: grey for grey samples, RGB for colour), else an empty
// one: a profile is never written beside pixels of another colour space.
const std::vector<uint8_t>& ProfileToWrite(const CxImage& image, bool greyPixels);
