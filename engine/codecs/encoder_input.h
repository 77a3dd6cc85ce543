#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/cx_image.h"

// What the HEIF and JPEG XL encoders take from an image: its pixels as the
// libraries want them, and the orientation the pixels still need.

enum class SampleLayout {
  Grey,       // one byte per pixel
  GreyAlpha,  // grey, alpha
  Rgb,        // red, green, blue
  Rgba,       // red, green, blue, alpha
};

inline uint32_t SamplesPerPixel(SampleLayout layout) {
  switch (layout) {
    case SampleLayout::Grey: return 1;
    case SampleLayout::GreyAlpha: return 2;
    case SampleLayout::Rgb: return 3;
    case SampleLayout::Rgba: return 4;
  }
  return 3;
}

// The image's pixels, top down, in the layout that keeps what it holds: grey
// when greyAllowed and the image is grey, alpha when it has an alpha plane or
// a transparent key (whose pixels get alpha 0).
struct EncoderSamples {
  SampleLayout layout = SampleLayout::Rgb;
  size_t rowBytes = 0;
  std::vector<uint8_t> bytes;
};

// False when the memory for them cannot be had.
bool TakeSamples(const CxImage& image, bool greyAllowed, EncoderSamples& samples);

// The orientation tag (1..8) the stored pixels still need to be shown
// upright: the one in the image's EXIF when it has an EXIF block, else the
// tag of the decoded file when it was not applied on load, else 1.
uint8_t PendingOrientation(const CxImage& image);

// The image's EXIF with its orientation tag set to 1, for containers whose
// own orientation (written from PendingOrientation) replaces it.
std::vector<uint8_t> ExifWithoutOrientation(const CxImage& image);
