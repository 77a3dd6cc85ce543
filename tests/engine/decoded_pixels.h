/*
 * Builds expected colours and compares a decoded image with them, so a parser test can state its
 * whole result in one DecodedPixels. Colours become packed 32-bit ARGB numbers on both sides:
 * PaletteColours makes the expected ones from palette indices, ArgbAt makes the actual ones from
 * the image, and IsDecodedAs stops at the first difference and puts it in the failure message.
 */
#pragma once

// Helpers for the tests of our own parsers (BMP, PCX): what a hand-made file
// must decode to.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "image/cx_image.h"

// n distinct colours, none of them grey.
inline std::vector<RgbQuad> DistinctPalette(uint32_t n) {
  // Red steps by 7, which is odd, so it repeats only after 256 entries; that keeps up to 256
  // colours apart even once green and blue wrap.
  std::vector<RgbQuad> pal(n);
  for (uint32_t i = 0; i < n; ++i)
    pal[i] = RgbQuad{static_cast<uint8_t>(i * 7 + 3), static_cast<uint8_t>(255 - i * 5),
                     static_cast<uint8_t>((i * 11 + 40) & 0xFF), 0};
  return pal;
}

inline uint32_t Argb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
         (static_cast<uint32_t>(g) << 8) | b;
}

inline uint32_t ArgbAt(const CxImage& img, uint32_t x, uint32_t y) {
  const RgbQuad c = img.GetPixelColor(x, y);
  return Argb(c.rgbRed, c.rgbGreen, c.rgbBlue, c.rgbReserved);
}

inline std::vector<uint32_t> PaletteColours(const std::vector<RgbQuad>& pal,
                                            std::initializer_list<int> indices) {
  std::vector<uint32_t> out;
  // The palette's rgbReserved is dropped and alpha becomes 255, so the results stand for opaque
  // pixels.
  for (int i : indices) out.push_back(Argb(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue));
  return out;
}

// What a decoded image must be.
struct DecodedPixels {
  uint32_t width, height, bpp, colours;
  bool alpha;                  // an alpha plane
  std::vector<uint32_t> argb;  // every pixel, top row first
};

inline ::testing::AssertionResult IsDecodedAs(const CxImage& img, const DecodedPixels& e) {
  if (!img.IsValid()) return ::testing::AssertionFailure() << "not decoded: " << img.GetLastError();
  if (img.GetWidth() != e.width || img.GetHeight() != e.height)
    return ::testing::AssertionFailure() << "size " << img.GetWidth() << "x" << img.GetHeight();
  if (img.GetBpp() != e.bpp) return ::testing::AssertionFailure() << "depth " << img.GetBpp();
  if (img.GetNumColors() != e.colours)
    return ::testing::AssertionFailure() << "palette of " << img.GetNumColors();
  if (img.AlphaIsValid() != e.alpha)
    return ::testing::AssertionFailure() << (e.alpha ? "no alpha plane" : "an alpha plane");
  // e.argb must hold width * height entries: pixel (1, 2) of an image 3 wide is entry 2 * 3 + 1 =
  // 7.
  for (uint32_t y = 0; y < e.height; ++y)
    for (uint32_t x = 0; x < e.width; ++x)
      if (ArgbAt(img, x, y) != e.argb[y * e.width + x])
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << ": " << std::hex << ArgbAt(img, x, y) << " expected "
               << e.argb[y * e.width + x];
  return ::testing::AssertionSuccess();
}
