#pragma once

#include <cstdint>
#include <string_view>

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

// Maps a lower-case file extension (without the dot) to a format type.
// Anything not recognised, the empty text included, gives kFormatUnknown.
ImageFormatType FormatTypeFromExt(std::string_view lowerExt);
