#pragma once

#include <string>

#include "image/image_format_type.h"

// The image type a file name's ending suggests: the last three or four
// characters, compared without regard to case ("bmp", "gif", "jpg" or
// "jpeg", "png", "tif" or "tiff", "pcx"); no dot is needed, so "notbmp"
// counts as BMP. kFormatUnknown means the file is not taken as an image.
ImageFormatType ImageTypeFromName(const std::string& name);
