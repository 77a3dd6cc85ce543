/*
 * Checks the in-memory image by itself: the layout of its bitmap block, the limits on size and
 * depth, palettes, pixel access and the state after a failed load. Each test creates its own
 * images and reads them back through the accessors, so no image passes from one test to another.
 * The lowered pixel limit is held by a guard object inside the one test that needs it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "image/cx_image.h"
#include "image/image_format_type.h"
#include "pixel_limit_guard.h"

TEST(CxImage, CreateLaysOutAPackedBitmap) {
  struct Case {
    uint32_t w, h, bpp, stride, colours;
  };
  // The stride is the row's bits rounded up to a multiple of 4 bytes: 33 pixels of 1 bit need 5
  // bytes and take 8, 5 pixels of 24 bits need 15 and take 16.
  const Case cases[] = {
      {1, 1, 1, 4, 2}, {33, 2, 1, 8, 2}, {9, 3, 4, 8, 16}, {5, 2, 8, 8, 256}, {5, 2, 24, 16, 0}};
  for (const Case& c : cases) {
    CxImage img;
    ASSERT_TRUE(img.Create(c.w, c.h, c.bpp)) << c.bpp;
    EXPECT_EQ(img.GetEffWidth(), c.stride);
    EXPECT_EQ(img.GetNumColors(), c.colours);
    BitmapInfoHeader head;
    std::memcpy(&head, img.GetDIB(), sizeof head);
    EXPECT_EQ(head.biSize, 40u);
    EXPECT_EQ(head.biWidth, static_cast<int32_t>(c.w));
    EXPECT_EQ(head.biHeight, static_cast<int32_t>(c.h));
    EXPECT_EQ(head.biBitCount, c.bpp);
    EXPECT_EQ(head.biClrUsed, c.colours);
    // For 9 x 3 at 4 bits this is 40 + 4 * 16 + 8 * 3 = 128 bytes.
    EXPECT_EQ(img.GetDIBSize(), 40u + 4u * c.colours + c.stride * c.h);
    // Rows are stored bottom-up: the top row is the last one in the block.
    EXPECT_EQ(img.ScanLine(0), img.GetBits() + (c.h - 1) * c.stride);
  }
}

TEST(CxImage, RefusesBadDepthsAndSizes) {
  CxImage img;
  EXPECT_FALSE(img.Create(10, 10, 16));
  EXPECT_FALSE(img.Create(0, 10, 24));
  EXPECT_FALSE(img.Create(70000, 70000, 24));  // beyond the default pixel limit
  EXPECT_FALSE(img.IsValid());
  // The limit is inclusive: 10 x 10 meets 100 exactly and passes, 10 x 11 makes 110 and does not.
  const PixelLimitGuard limit(100);
  EXPECT_TRUE(img.Create(10, 10, 8));
  EXPECT_FALSE(img.Create(10, 11, 8));
}

TEST(CxImage, PaletteSizeBelowCapacityKeepsPixels) {
  CxImage img;
  ASSERT_TRUE(img.Create(7, 3, 8));
  // The largest index is 6 + 10 * 2 = 26, beyond the eight colours set below, so the test also
  // shows that indices are not clamped to the palette.
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 7; ++x) img.SetPixelIndex(x, y, static_cast<uint8_t>(x + 10 * y));
  const RgbQuad eight[8] = {{1, 2, 3, 0},   {4, 5, 6, 0},   {7, 8, 9, 0}, {0, 0, 255, 0},
                            {0, 255, 0, 0}, {255, 0, 0, 0}, {9, 9, 9, 0}, {1, 1, 1, 0}};
  img.SetPalette(eight, 8);
  EXPECT_EQ(img.GetNumColors(), 8u);
  // Only the 8 colours in use count towards the size, not the 256 the image was created with.
  EXPECT_EQ(img.GetDIBSize(), 40u + 32u + 8u * 3u);
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 7; ++x) EXPECT_EQ(img.GetPixelIndex(x, y), x + 10 * y);
  // A copy keeps the whole capacity, so the palette can grow again.
  CxImage copy(img);
  copy.SetGrayPalette();
  EXPECT_EQ(copy.GetNumColors(), 256u);
  EXPECT_EQ(copy.GetPixelIndex(6, 2), 26);
  EXPECT_EQ(img.GetPaletteColor(3), (RgbQuad{0, 0, 255, 0}));
}

TEST(CxImage, PixelAccessAtEveryDepth) {
  for (uint32_t bpp : {1u, 4u, 8u}) {
    CxImage img;
    ASSERT_TRUE(img.Create(13, 5, bpp));
    // Keeps values within the depth: at 4 bits, x = 12 and y = 4 give 40 & 15 = 8. The odd width
    // of 13 leaves the last byte of a row partly used at 1 and 4 bits.
    const uint32_t mask = (1u << bpp) - 1;
    for (uint32_t y = 0; y < 5; ++y)
      for (uint32_t x = 0; x < 13; ++x)
        img.SetPixelIndex(x, y, static_cast<uint8_t>((x * 3 + y) & mask));
    for (uint32_t y = 0; y < 5; ++y)
      for (uint32_t x = 0; x < 13; ++x)
        EXPECT_EQ(img.GetPixelIndex(x, y), (x * 3 + y) & mask) << bpp;
  }
  CxImage rgb;
  ASSERT_TRUE(rgb.Create(4, 4, 24));
  ASSERT_TRUE(rgb.AlphaCreate());
  rgb.SetPixelColor(2, 1, RgbQuad{10, 20, 30, 40});
  EXPECT_EQ(rgb.GetPixelColor(2, 1), (RgbQuad{10, 20, 30, 40}));
  // A pixel not written since AlphaCreate reads as opaque.
  EXPECT_EQ(rgb.GetPixelColor(0, 0).rgbReserved, 255);
}

TEST(CxImage, TransparentColourComesFromThePaletteOrTheField) {
  CxImage img;
  ASSERT_TRUE(img.Create(2, 2, 8));
  RgbQuad pal[4] = {{0, 0, 0, 0}, {1, 2, 3, 77}, {4, 5, 6, 0}, {7, 8, 9, 0}};
  img.SetPalette(pal, 4);
  img.SetTransColor(RgbQuad{50, 60, 70, 0});
  EXPECT_EQ(img.GetTransColor(), (RgbQuad{50, 60, 70, 0}));  // no index: the field
  img.SetTransIndex(1);
  EXPECT_EQ(img.GetTransColor(), (RgbQuad{1, 2, 3, 0}));  // reserved byte cleared
}

TEST(CxImage, FailedLoadLeavesAnEmptyReusableImage) {
  CxImage img;
  ASSERT_TRUE(img.Create(3, 3, 24));
  img.SetJpegQuality(42);
  img.SetFrame(2);
  EXPECT_FALSE(img.Load("/nonexistent/file.png", kFormatPng));
  EXPECT_FALSE(img.IsValid());
  EXPECT_EQ(img.GetWidth(), 0u);
  EXPECT_FALSE(img.GetLastError().empty());
  EXPECT_EQ(img.GetJpegQuality(), 42);  // settings for the next load survive
  EXPECT_EQ(img.GetFrame(), 2);
  const uint8_t garbage[] = {1, 2, 3, 4, 5};
  // Format 0 names no particular format. The image must refuse the garbage and still accept a
  // Create after two failures.
  EXPECT_FALSE(img.Decode(garbage, sizeof garbage, 0));
  EXPECT_TRUE(img.Create(2, 2, 24));
}
