/*
 * Resampling here ignores its arguments, leaves the image alone and returns false.
 */
#include "cx_image.h"

bool CxImage::Resample(int32_t, int32_t, int) { return false; }
