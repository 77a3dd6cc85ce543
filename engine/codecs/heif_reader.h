#pragma once

#include <cstdint>

#include "codecs/codec.h"

// Decodes the primary image of a HEIF container (HEIC, HEIF or AVIF) through
// libheif: 24 bits, with an alpha plane when the image has one, its ICC
// profile, EXIF and XMP. libheif applies the container's crop, rotation and
// mirroring, so the pixels come as the picture is shown and the orientation
// stays 1. type is the format the image is then said to be.
bool DecodeHeifImage(CxFile& in, CxImage& image, uint32_t type);
