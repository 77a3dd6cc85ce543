#pragma once

#include <cstdint>

// The depth of the image a PNG file decodes to, or 0 for a combination the PNG
// standard does not allow (section 11.2.2, table 11.1).
uint32_t PngImageBpp(int colourType, int bitDepth);
