#pragma once

#include <cstdint>

#include "codecs/tiff_handle.h"
#include "image/cx_image.h"

// How the pixels of a TIFF directory become an engine image.
struct TiffLayout {
  enum class Kind {
    Palette,       // palette colour, 1/2/4/8 bits
    Grey,          // min-is-black or min-is-white, 1/2/4/8/16 bits, optional alpha
    Rgb,           // RGB (or JPEG-compressed YCbCr), 8/16 bits, optional alpha
    RgbaFallback,  // anything else libtiff can turn into RGBA
  };
  Kind kind = Kind::Rgb;
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bitsPerSample = 0;
  uint16_t samplesPerPixel = 0;
  bool separatePlanes = false;
  bool minIsWhite = false;
  uint16_t alpha = 0;  // EXTRASAMPLE_ASSOCALPHA or EXTRASAMPLE_UNASSALPHA; 0: none
  uint32_t bpp = 0;    // depth of the engine image
};

// Reads the layout of the current directory and prepares libtiff to decode
// it (YCbCr JPEG is asked for as RGB). Fails through the handle for what the
// decoder cannot deliver, sizes beyond the pixel limit included.
bool ReadTiffLayout(TiffHandle& tiff, TiffLayout& layout);

// Decodes the current directory into image, whose palette, alpha plane and
// pixels it sets. Rows are taken in stored order; the orientation tag is not
// applied.
bool ReadTiffPixels(TiffHandle& tiff, const TiffLayout& layout, CxImage& image);
