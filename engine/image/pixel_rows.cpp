/*
 * Converts rows between packed palette indices, one byte per index, and blue, green, red bytes
 * with or without alpha. RowReader copies the palette and works out the transparent key once, when
 * it is built. Each 24-bit row is then used directly, while a palette row is first unpacked into
 * m_indices and looked up. The forms that take y fetch the row from the image and hand it to the
 * forms that take a pointer.
 */
#include "image/pixel_rows.h"

#include <algorithm>
#include <cstring>

namespace {

// The blue, green and red of each index's palette entry, one pixel every
// Stride bytes of out.
template <size_t Stride>
void PaletteColours(const std::array<RgbQuad, 256>& palette, const uint8_t* indices, uint32_t width,
                    uint8_t* out) {
  // With a Stride of 4 the fourth byte is left untouched; Bgra fills it afterwards.
  for (uint32_t x = 0; x < width; ++x, out += Stride) {
    const RgbQuad c = palette[indices[x]];
    out[0] = c.rgbBlue;
    out[1] = c.rgbGreen;
    out[2] = c.rgbRed;
  }
}

}  // namespace

void UnpackIndices(const uint8_t* row, uint32_t bpp, uint32_t width, uint8_t* out) {
  switch (bpp) {
    case 8: std::memcpy(out, row, width); break;
    case 4:
      for (uint32_t x = 0; x < width; ++x)
        out[x] = static_cast<uint8_t>((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
      break;
    // Any depth other than 8 or 4 is read as one bit per pixel, x = 0 coming from bit 7.
    default:
      for (uint32_t x = 0; x < width; ++x)
        out[x] = static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
      break;
  }
}

void PackIndices(const uint8_t* indices, uint32_t bpp, uint32_t width, uint8_t* row) {
  switch (bpp) {
    case 8: std::memcpy(row, indices, width); break;
    case 4:
      // The pixels are ORed in, so old contents must be cleared first; the size rounds up, 5
      // pixels taking 3 bytes, and the unused half byte stays 0.
      std::memset(row, 0, (width + 1) / 2);
      for (uint32_t x = 0; x < width; ++x)
        row[x >> 1] =
            static_cast<uint8_t>(row[x >> 1] | ((indices[x] & 0x0F) << ((x & 1) ? 0 : 4)));
      break;
    default:
      std::memset(row, 0, (width + 7) / 8);
      for (uint32_t x = 0; x < width; ++x)
        row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | ((indices[x] & 1) << (7 - (x & 7))));
      break;
  }
}

void CopyAlpha(const CxImage& from, CxImage& to) {
  if (!from.AlphaIsValid() || !to.AlphaCreate()) return;
  // One copy takes the whole plane from row 0 on, which relies on both images having the same
  // width and height.
  std::memcpy(to.AlphaScanLine(0), from.AlphaScanLine(0),
              static_cast<size_t>(from.GetWidth()) * from.GetHeight());
}

RowReader::RowReader(const CxImage& image) : RowReader(image, image.GetWidth()) {}

RowReader::RowReader(const CxImage& facts, uint32_t width) : m_image(facts), m_width(width) {
  if (facts.GetBpp() <= 8) {
    const RgbQuad* pal = facts.GetPalette();
    const uint32_t n = std::min<uint32_t>(facts.GetNumColors(), 256);
    // Entries from n on keep their zero value, so a stray index in a damaged row reads as black
    // instead of running past the palette.
    if (pal) std::copy(pal, pal + n, m_palette.begin());
    m_indices.resize(width);
    const int32_t t = facts.GetTransIndex();
    // A transparent index outside the palette is ignored: m_keyIndex stays -1, which no index byte
    // can equal, and HasKey() is false.
    if (t >= 0 && static_cast<uint32_t>(t) < n) m_keyIndex = t;
  } else if (facts.GetTransIndex() >= 0) {
    m_keyColour = true;
    m_key = facts.GetTransColor();
  }
}

bool RowReader::HasTransparency() const { return HasKey() || m_image.AlphaIsValid(); }

const uint8_t* RowReader::Indices(const uint8_t* row) {
  UnpackIndices(row, m_image.GetBpp(), m_width, m_indices.data());
  // This is the shared scratch row, overwritten by the next call.
  return m_indices.data();
}

void RowReader::Bgr(uint32_t y, uint8_t* out) { Bgr(m_image.ScanLine(y), out); }

void RowReader::Bgra(uint32_t y, uint8_t* out) {
  Bgra(m_image.ScanLine(y), m_image.AlphaScanLine(y), out);
}

void RowReader::Bgr(const uint8_t* row, uint8_t* out) {
  if (m_image.GetBpp() == 24) {
    std::memcpy(out, row, static_cast<size_t>(m_width) * 3);
    return;
  }
  PaletteColours<3>(m_palette, Indices(row), m_width, out);
}

void RowReader::Bgra(const uint8_t* row, const uint8_t* alpha, uint8_t* out) {
  const uint32_t w = m_width;
  if (m_image.GetBpp() == 24) {
    const uint8_t* p = row;
    for (uint32_t x = 0; x < w; ++x, p += 3) {
      out[4 * x] = p[0];
      out[4 * x + 1] = p[1];
      out[4 * x + 2] = p[2];
      // The key wins over the alpha plane: a pixel of the key colour gets 0 even where its alpha
      // is 255.
      out[4 * x + 3] = m_keyColour && IsKeyColour(p) ? 0 : (alpha ? alpha[x] : 255);
    }
    return;
  }
  const uint8_t* idx = Indices(row);
  PaletteColours<4>(m_palette, idx, w, out);
  for (uint32_t x = 0; x < w; ++x)
    out[4 * x + 3] = idx[x] == m_keyIndex ? 0 : (alpha ? alpha[x] : 255);
}

void RowReader::KeyMask(uint32_t y, uint8_t* out) {
  const uint32_t w = m_width;
  if (!HasKey()) {
    std::memset(out, 0, w);
    return;
  }
  if (m_image.GetBpp() == 24) {
    const uint8_t* p = m_image.ScanLine(y);
    for (uint32_t x = 0; x < w; ++x, p += 3) out[x] = IsKeyColour(p);
    return;
  }
  const uint8_t* idx = Indices(m_image.ScanLine(y));
  for (uint32_t x = 0; x < w; ++x) out[x] = idx[x] == m_keyIndex;
}
