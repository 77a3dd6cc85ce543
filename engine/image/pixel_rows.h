#pragma once

#include <array>
#include <cstdint>
#include <new>
#include <vector>

#include "image/cx_image.h"

// Row-level helpers shared by the pixel operations. Rows are addressed from
// the top, as CxImage::ScanLine does.

// Unpacks width palette indices of 1, 4 or 8 bits (most significant bits
// first within a byte) into one byte each.
void UnpackIndices(const uint8_t* row, uint32_t bpp, uint32_t width, uint8_t* out);
// The reverse of UnpackIndices; index bits beyond the depth are dropped.
void PackIndices(const uint8_t* indices, uint32_t bpp, uint32_t width, uint8_t* row);

// A colour value premultiplied by alpha, divided out again (0 where alpha is 0).
inline uint8_t Unpremultiply(uint8_t value, uint8_t alpha) {
  if (alpha == 0) return 0;
  const unsigned v = (value * 255u + alpha / 2u) / alpha;
  return static_cast<uint8_t>(v < 255u ? v : 255u);
}

// A 16-bit sample to 8 bits, rounded to the nearest (v * 255 / 65535), as
// libpng does (and libtiff's RGBA interface for colour, not for grey).
inline uint8_t EightBitSample(uint16_t v) { return static_cast<uint8_t>((v + 128u) / 257u); }

// When from has an alpha plane, copies it into to, an image of the same size
// (its plane is created if needed).
void CopyAlpha(const CxImage& from, CxImage& to);

// Reads the rows of an image of any depth as colour bytes. The reader holds a
// 256-entry copy of the palette (indices beyond the palette read as black) and
// a scratch row, so it is meant for one pass on one thread.
class RowReader {
 public:
  // Allocates the scratch row; may throw std::bad_alloc.
  explicit RowReader(const CxImage& image);
  // A reader of rows width pixels wide held elsewhere (image_rows.h) whose
  // depth, palette and transparency are those of facts; only the forms
  // that take a row serve.
  RowReader(const CxImage& facts, uint32_t width);

  // Row y as blue, green, red bytes.
  void Bgr(uint32_t y, uint8_t* out);
  // Row y as blue, green, red, alpha bytes. Alpha comes from the alpha plane
  // (255 without one) and is 0 where the transparent key applies.
  void Bgra(uint32_t y, uint8_t* out);
  // The same of a row packed as CxImage::ScanLine gives it, and its alpha
  // row (null without an alpha plane).
  void Bgr(const uint8_t* row, uint8_t* out);
  void Bgra(const uint8_t* row, const uint8_t* alpha, uint8_t* out);
  // Sets out[x] to 1 where the transparent key applies in row y, else 0.
  // The key is the transparent index of a palette image, or the transparent
  // colour of a 24-bit image whose transparent index is >= 0.
  void KeyMask(uint32_t y, uint8_t* out);

  // True when the image has a transparent key (see KeyMask).
  bool HasKey() const { return m_keyIndex >= 0 || m_keyColour; }
  // True when the image has an alpha plane or a transparent key.
  bool HasTransparency() const;

 private:
  const uint8_t* Indices(const uint8_t* row);
  bool IsKeyColour(const uint8_t* bgr) const {
    return bgr[0] == m_key.rgbBlue && bgr[1] == m_key.rgbGreen && bgr[2] == m_key.rgbRed;
  }

  const CxImage& m_image;
  uint32_t m_width;
  std::array<RgbQuad, 256> m_palette{};
  std::vector<uint8_t> m_indices;
  int32_t m_keyIndex = -1;   // palette images
  bool m_keyColour = false;  // 24-bit images
  RgbQuad m_key{};
};

// Runs an operation that builds new pixels in std::vector buffers: an
// allocation failure becomes a false result (and the image's last error)
// instead of an exception, and the operation leaves the image unchanged.
template <class Operation>
bool WithoutThrowing(CxImage& image, Operation&& operation) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    image.SetLastError("out of memory");
    return false;
  }
}
