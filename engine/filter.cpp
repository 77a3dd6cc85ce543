/*
 * Returns false for any kernel and leaves the pixels unchanged.
 */
#include "cx_image.h"

bool CxImage::Filter(const int32_t*, int32_t, int32_t, int32_t) { return false; }
