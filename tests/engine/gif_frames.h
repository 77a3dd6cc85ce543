/*
 * Turns the bytes of a GIF held in memory into a decoded frame, a header or a palette that a test
 * can compare. The decoding helpers choose the frame before they decode, because that choice is an
 * input of the decode.
 */
#pragma once

// Reading GIF files back in the GIF tests: one frame by each decoder entry
// point, the header probe, and comparisons of palettes and indices.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codecs/codec.h"
#include "codecs/cx_image_gif.h"
#include "image/cx_image.h"

inline bool DecodeFrame(const std::vector<uint8_t>& bytes, int32_t frame, CxImageGIF& gif) {
  CxMemFile in(bytes.data(), bytes.size());
  gif.SetFrame(frame);
  return gif.Decode(in);
}

// The result of Decode is dropped here, so callers check IsValid() on the returned image and take
// the reason from GetLastError().
inline CxImage LoadFrame(const std::vector<uint8_t>& bytes, int32_t frame) {
  CxImage image;
  image.SetFrame(frame);
  image.Decode(bytes.data(), bytes.size(), kFormatGif);
  return image;
}

inline bool Probe(const std::vector<uint8_t>& bytes, ImageHeader& header) {
  CxMemFile in(bytes.data(), bytes.size());
  return FindCodec(kFormatGif)->probe(in, header);
}

// An image without a palette gives an empty vector.
inline std::vector<RgbQuad> PaletteOf(const CxImage& image) {
  const RgbQuad* p = image.GetPalette();
  return p ? std::vector<RgbQuad>(p, p + image.GetNumColors()) : std::vector<RgbQuad>();
}

// Compares indices, not colours, so images with different palettes can still match. Sizes come
// first, which keeps the loop inside both images.
inline ::testing::AssertionResult SameIndices(const CxImage& a, const CxImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
    return ::testing::AssertionFailure() << "sizes differ";
  for (uint32_t y = 0; y < a.GetHeight(); ++y)
    for (uint32_t x = 0; x < a.GetWidth(); ++x)
      if (a.GetPixelIndex(x, y) != b.GetPixelIndex(x, y))
        return ::testing::AssertionFailure()
               << "index at " << x << "," << y << ": " << int(a.GetPixelIndex(x, y)) << " vs "
               << int(b.GetPixelIndex(x, y));
  return ::testing::AssertionSuccess();
}
