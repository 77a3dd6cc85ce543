/*
 * Answers false to each call and leaves the image unchanged.
 */
#include "cx_image.h"

bool CxImage::IsGrayScale() const { return false; }
bool CxImage::IncreaseBpp(uint32_t) { return false; }
bool CxImage::DecreaseBpp(uint32_t, bool, const RgbQuad*, uint32_t) { return false; }
