#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/cx_image.h"

// What the HEIF and JPEG XL encoders take from an image: its pixels as the
// libraries want them, and the orientation the pixels still need.

// The image's pixels, top down, in the layout that keeps what it holds: one
// grey byte when grey is allowed and the image is grey, else red, green and
// blue; then alpha when it has an alpha plane or a transparent key (whose
// pixels get alpha 0).
struct EncoderSamples {
  bool grey = false;
  bool alpha = false;
  uint32_t channels = 3;
  size_t rowBytes = 0;
  std::vector<uint8_t> bytes;
};

// False when the memory for them cannot be had.
bool TakeSamples(const CxImage& image, bool greyAllowed, EncoderSamples& samples);

// The orientation tag (1..8) the pixels still need to be shown upright: the
// decoded file's own tag (its EXIF one for JPEG and TIFF, the codestream's
// for JPEG XL) when it was not applied on load, else 1. The EXIF block alone
// is no guide: a JPEG XL's may contradict the codestream, which governs.
uint8_t PendingOrientation(const CxImage& image);

// The image's EXIF with its orientation tag set to 1, as the file's own
// orientation (written from PendingOrientation) replaces it.
std::vector<uint8_t> ExifWithoutOrientation(const CxImage& image);
