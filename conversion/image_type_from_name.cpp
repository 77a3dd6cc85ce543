#include "image_type_from_name.h"

#include <array>

#include "text_compare.h"

namespace {

struct NameEnding {
  std::string_view ending;
  ImageFormatType type;
};

// First match wins.
constexpr std::array<NameEnding, 8> kEndings{{
    {"bmp", kFormatBmp},
    {"gif", kFormatGif},
    {"jpg", kFormatJpeg},
    {"jpeg", kFormatJpeg},
    {"png", kFormatPng},
    {"tif", kFormatTiff},
    {"tiff", kFormatTiff},
    {"pcx", kFormatPcx},
}};

}  // namespace

ImageFormatType ImageTypeFromName(std::string_view name) {
  for (const NameEnding& e : kEndings)
    if (text::EndsWithIgnoringCase(name, e.ending)) return e.type;
  return kFormatUnknown;
}
