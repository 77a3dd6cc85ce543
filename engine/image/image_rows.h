#pragma once

#include <cstdint>

#include "image/cx_image.h"

// The rows of a picture as a writer reads them, top to bottom: an image's own
// rows (FrameRows), or rows made a band at a time from an image that is not
// itself in that shape (TurnedRows, pixels/turned_rows.h). The picture has
// the depth, palette, transparency, colour profile and quality of Facts();
// only its size and its rows may differ from the image's.
class ImageRows {
 public:
  ImageRows(const CxImage& facts, uint32_t width, uint32_t height)
      : m_facts(facts), m_width(width), m_height(height) {}
  virtual ~ImageRows() = default;
  ImageRows(const ImageRows&) = delete;
  ImageRows& operator=(const ImageRows&) = delete;

  const CxImage& Facts() const { return m_facts; }
  uint32_t Width() const { return m_width; }
  uint32_t Height() const { return m_height; }

  // Row y (0 is the top) at the depth of Facts(), packed as CxImage::ScanLine
  // gives it, and its alpha row (one byte per pixel; null without an alpha
  // plane). Rows y to y + RowsTogether(y) - 1 and their alpha rows stay valid
  // together, until a row outside them is asked for.
  virtual const uint8_t* Row(uint32_t y) = 0;
  virtual const uint8_t* AlphaRow(uint32_t y) = 0;
  virtual uint32_t RowsTogether(uint32_t y) const = 0;

  // The palette index of pixel x of a row of a palette picture.
  uint8_t IndexAt(const uint8_t* row, uint32_t x) const;
  // The colour of pixel x, as CxImage::GetPixelColor gives it: the reserved
  // byte holds the alpha (255 without an alpha plane).
  RgbQuad ColourAt(const uint8_t* row, const uint8_t* alphaRow, uint32_t x) const;

 private:
  const CxImage& m_facts;
  uint32_t m_width;
  uint32_t m_height;
};

// An image's own rows, all valid together.
class FrameRows final : public ImageRows {
 public:
  explicit FrameRows(const CxImage& image)
      : ImageRows(image, image.GetWidth(), image.GetHeight()) {}
  const uint8_t* Row(uint32_t y) override { return Facts().ScanLine(y); }
  const uint8_t* AlphaRow(uint32_t y) override { return Facts().AlphaScanLine(y); }
  uint32_t RowsTogether(uint32_t y) const override { return Height() - y; }
};
