#pragma once

#include <cstdint>
#include <string>

#include "image/cx_image.h"

// Writes a photo-like image of the size as a file of the type; false when
// encoding or writing fails.
bool WriteImageFile(const std::string& path, uint32_t width, uint32_t height, uint32_t type);
