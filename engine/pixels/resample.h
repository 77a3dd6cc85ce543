#pragma once

#include <cstdint>

class CxImage;

// Makes out a 24-bit copy of source resampled to exactly width x height
// (both at least 1), with an alpha plane when source has an alpha plane or a
// transparent index or colour. Only the pixels are set; out has none of the
// source's other facts. False when out cannot be created; may throw
// std::bad_alloc.
bool ResampleInto(const CxImage& image, uint32_t dstWidth, uint32_t dstHeight, CxImage& out);
