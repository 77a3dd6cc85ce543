#pragma once

#include <string>
#include <string_view>

#include "image/image_format_type.h"

// What a file name says about its format, by the extensions the codec table
// gives each format. The name is only a hint: decoding goes by the first
// bytes (codec.h).

// The format a lower-case extension (without the dot) names. Anything not
// recognised, the empty text and upper case included, gives kFormatUnknown.
ImageFormatType FormatTypeFromExt(std::string_view lowerExt);

// The format whose extension the name ends with, compared without regard to
// case; no dot is needed, so "notbmp" counts as BMP. kFormatUnknown means the
// file is not taken as an image.
ImageFormatType ImageTypeFromName(const std::string& name);
