#pragma once

#include <string_view>

#include "image_format_type.h"

// The image type a file name (or path, UTF-8) promises by its last letters,
// compared without regard to case and without looking for a dot, so "notbmp"
// counts as a BMP: bmp, gif, jpg or jpeg, png, tif or tiff, pcx, tested in
// that order. kFormatUnknown means the file is not taken as an image.
ImageFormatType ImageTypeFromName(std::string_view name);
