#pragma once

#include <cstdint>

// Type numbers of the image engine. They are stored and passed around as
// plain numbers, so the values are fixed.
enum ImageFormatType : uint32_t {
  kFormatUnknown = 0,
  kFormatBmp = 1,
  kFormatGif = 2,
  kFormatJpeg = 3,
  kFormatPng = 4,
  kFormatTiff = 5,
  kFormatPcx = 6,
  kFormatWebp = 7,
  kFormatHeif = 8,  // HEIC and HEIF
  kFormatAvif = 9,
  kFormatJxl = 10,  // JPEG XL
};
