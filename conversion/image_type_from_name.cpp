/*
 * Tries fixed endings one after another against the end of a name; none of them is the tail of
 * another, so at most one fits and the order of the tests does not matter.
 */
#include "image_type_from_name.h"

#include <cctype>

namespace {

// Only the characters of text are lowered, so ending must be given in lower case.
bool EndsWithNoCase(const std::string& text, const char* ending) {
  const std::string tail(ending);
  // For a shorter text the index below would wrap around, as sizes are unsigned.
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i])
      return false;
  return true;
}

}  // namespace

ImageFormatType ImageTypeFromName(const std::string& name) {
  if (EndsWithNoCase(name, "bmp")) return kFormatBmp;
  if (EndsWithNoCase(name, "gif")) return kFormatGif;
  if (EndsWithNoCase(name, "jpg") || EndsWithNoCase(name, "jpeg")) return kFormatJpeg;
  if (EndsWithNoCase(name, "png")) return kFormatPng;
  if (EndsWithNoCase(name, "tif") || EndsWithNoCase(name, "tiff")) return kFormatTiff;
  if (EndsWithNoCase(name, "pcx")) return kFormatPcx;
  if (EndsWithNoCase(name, "webp")) return kFormatWebp;
  if (EndsWithNoCase(name, "heic") || EndsWithNoCase(name, "heif")) return kFormatHeif;
  if (EndsWithNoCase(name, "avif")) return kFormatAvif;
  if (EndsWithNoCase(name, "jxl")) return kFormatJxl;
  return kFormatUnknown;
}
