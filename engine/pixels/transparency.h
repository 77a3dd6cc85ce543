#pragma once

#include <cstdint>
#include <vector>

#include "image/cx_image.h"

// Transparency for formats that hold less of it than the image: none (JPEG,
// BMP, PCX) or one transparent palette index (GIF).

// Puts an image with transparency (an alpha plane, a transparent index or
// colour) over white and drops the transparency: each pixel becomes its
// colour weighted by its alpha, plus white for the rest. A palette image
// whose only transparency is its transparent index keeps its depth, with
// white at that index; other palette images become 24 bits. False, with the
// image unchanged, when memory runs out.
bool FlattenOntoWhite(CxImage& image);

// One byte per pixel, rows from the top: 1 where the pixel is less than half
// opaque (alpha below 128), is at the transparent index of a palette image
// or has the transparent colour of a 24-bit image, else 0. Empty when no
// pixel is. May throw std::bad_alloc.
std::vector<uint8_t> TransparentPixels(const CxImage& image);
