#pragma once

#include <cstdint>
#include <vector>

#include "io/cx_file.h"

class CxImage;

// The decoders over libraries that parse a whole file from memory (libwebp,
// libjxl) take the rest of the stream at once. No encoder of these formats
// writes more than a few bytes per pixel, so a file larger than four bytes
// for every pixel the limit allows (and a margin for metadata) is refused
// before it is read; the image's last error then says so.
bool ReadCompressedInput(CxFile& in, std::vector<uint8_t>& bytes, CxImage& image,
                         const char* format);
