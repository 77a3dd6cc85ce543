#pragma once

#include "image/cx_image.h"

// Turns the pixels of a freshly decoded image upright by its
// GetExifOrientation() (image/orientation.h), and its original size with
// them. False when the pixels cannot be turned (for want of memory); the
// image is then to be discarded.
bool TurnUpright(CxImage& image);
