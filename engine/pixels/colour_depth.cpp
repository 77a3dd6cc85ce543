// Colour depth changes: raising palette images, mapping onto a given palette
// with optional Floyd-Steinberg error diffusion, and the grey test.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "image/cx_image.h"
#include "image/pixel_rows.h"
#include "pixels/nearest_colour.h"

namespace {

bool SameColour(const RgbQuad& a, const RgbQuad& b) {
  return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

// Builds the raised copy in out and leaves image as it was. Below 24 bits the indices are only
// repacked, so each pixel keeps its index and the palette is carried over unchanged.
bool BuildRaised(const CxImage& image, uint32_t bpp, CxImage& out) {
  const uint32_t w = image.GetWidth(), h = image.GetHeight();
  if (!out.Create(w, h, bpp)) return false;
  if (bpp == 24) {
    RowReader reader(image);
    for (uint32_t y = 0; y < h; ++y) reader.Bgr(y, out.ScanLine(y));
  } else {
    out.SetPalette(image.GetPalette(), image.GetNumColors());
    std::vector<uint8_t> indices(w);
    for (uint32_t y = 0; y < h; ++y) {
      UnpackIndices(image.ScanLine(y), image.GetBpp(), w, indices.data());
      PackIndices(indices.data(), bpp, w, out.ScanLine(y));
    }
  }
  CopyAlpha(image, out);
  return true;
}

// Palette index of every pixel of a row, nearest colour after the diffused
// error of the pixels before it. Keyed pixels take keyIndex and pass no error.
class RowMapper {
 public:
  RowMapper(const RgbQuad* palette, uint32_t candidates, int32_t keyIndex, bool diffuse,
            uint32_t width)
      : m_palette(palette),
        m_finder(palette, candidates, keyIndex),
        m_keyIndex(keyIndex),
        m_diffuse(diffuse),
        m_width(width) {
    // Three sums per pixel plus a spare slot at either end, so that the edge pixels can pass error
    // outwards without a bounds test.
    if (diffuse) {
      m_current.assign(3 * (static_cast<size_t>(width) + 2), 0);
      m_next.assign(m_current.size(), 0);
    }
  }

  // With diffusion, rows must come in order from 0: m_current holds the error left by the row
  // before, and y sets the direction.
  void Map(const uint8_t* bgr, const uint8_t* keyed, uint32_t y, uint8_t* indices) {
    if (!m_diffuse) {
      for (uint32_t x = 0; x < m_width; ++x)
        indices[x] = keyed[x] ? static_cast<uint8_t>(m_keyIndex)
                              : m_finder.Find(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
      return;
    }
    // Serpentine order: even rows left to right, odd rows right to left.
    const int dir = (y & 1) ? -1 : 1;
    for (uint32_t i = 0; i < m_width; ++i) {
      const uint32_t x = dir > 0 ? i : m_width - 1 - i;
      // Error that reached a keyed pixel is dropped here, so it does not bleed across transparent
      // areas.
      if (keyed[x]) {
        indices[x] = static_cast<uint8_t>(m_keyIndex);
        continue;
      }
      // Errors are kept in sixteenths; slot x + 1 belongs to pixel x.
      int* here = &m_current[3 * (static_cast<size_t>(x) + 1)];
      // Adding 8 before the shift rounds to the nearest whole step: 24 sixteenths give 32 >> 4 =
      // 2. The clamp keeps the value in byte range for Find, and since err is taken from the
      // clamped value, the part cut off is not passed on.
      int value[3];
      for (int c = 0; c < 3; ++c)
        value[c] = std::clamp(bgr[3 * x + c] + ((here[c] + 8) >> 4), 0, 255);
      const uint8_t index =
          m_finder.Find(static_cast<uint8_t>(value[2]), static_cast<uint8_t>(value[1]),
                        static_cast<uint8_t>(value[0]));
      indices[x] = index;
      const RgbQuad& p = m_palette[index];
      const int err[3] = {value[0] - p.rgbBlue, value[1] - p.rgbGreen, value[2] - p.rgbRed};
      int* below = &m_next[3 * (static_cast<size_t>(x) + 1)];
      const int step = 3 * dir;
      // The weights add up to 16, so the whole error is handed on in sixteenths. An error of 10
      // puts 70 on the next pixel in walking order, then 30, 50 and 10 on the row below: behind,
      // straight under and ahead.
      for (int c = 0; c < 3; ++c) {
        here[step + c] += 7 * err[c];
        below[-step + c] += 3 * err[c];
        below[c] += 5 * err[c];
        below[step + c] += err[c];
      }
    }
    // The sums for the row below become current, and the other buffer is cleared because errors
    // are added to it.
    m_current.swap(m_next);
    std::fill(m_next.begin(), m_next.end(), 0);
  }

 private:
  const RgbQuad* m_palette;
  NearestColour m_finder;
  int32_t m_keyIndex;
  bool m_diffuse;
  uint32_t m_width;
  std::vector<int> m_current, m_next;
};

// The palette entry that equals the transparent colour, which transparent
// pixels keep and no other pixel takes; -1 when there is none.
int32_t KeyIndexIn(const RgbQuad* palette, uint32_t count, const RgbQuad& key) {
  // The first match wins when the palette holds the colour more than once.
  for (uint32_t i = 0; i < count; ++i)
    if (SameColour(palette[i], key)) return static_cast<int32_t>(i);
  return -1;
}

bool BuildMapped(const CxImage& image, uint32_t bpp, bool diffuse, const RgbQuad* palette,
                 uint32_t importantColors, CxImage& out, int32_t& keyIndex) {
  const uint32_t w = image.GetWidth(), h = image.GetHeight();
  // The palette must hold this many entries, 16 for 4 bits, even when importantColors is smaller.
  const uint32_t entries = 1u << bpp;
  if (!out.Create(w, h, bpp)) return false;
  out.SetPalette(palette, entries);
  RowReader reader(image);
  // The search covers all entries, so the transparent colour may stand beyond the candidates that
  // other pixels are matched against.
  keyIndex = reader.HasKey() ? KeyIndexIn(palette, entries, image.GetTransColor()) : -1;
  const uint32_t candidates =
      importantColors > 0 && importantColors < entries ? importantColors : entries;
  RowMapper mapper(palette, candidates, keyIndex, diffuse, w);
  std::vector<uint8_t> bgr(3 * static_cast<size_t>(w)), keyed(w), indices(w);
  for (uint32_t y = 0; y < h; ++y) {
    reader.Bgr(y, bgr.data());
    // Without a key index the mask stays all zero, so Map never writes -1 as an index.
    if (keyIndex >= 0) reader.KeyMask(y, keyed.data());
    mapper.Map(bgr.data(), keyed.data(), y, indices.data());
    PackIndices(indices.data(), bpp, w, out.ScanLine(y));
  }
  CopyAlpha(image, out);
  return true;
}

}  // namespace

bool CxImage::IsGrayScale() const {
  // A 24-bit image is never reported as grey, whatever its pixels hold.
  if (!IsValid() || m_bpp > 8) return false;
  std::array<bool, 256> used{};
  std::vector<uint8_t> indices(m_width);
  for (uint32_t y = 0; y < m_height; ++y) {
    UnpackIndices(ScanLine(y), m_bpp, m_width, indices.data());
    for (uint8_t i : indices) used[i] = true;
  }
  // Only entries that some pixel uses count; an unused red entry does not stop the image from
  // being grey.
  for (uint32_t i = 0; i < m_numColors; ++i) {
    const RgbQuad c = GetPaletteColor(i);
    if (used[i] && (c.rgbRed != c.rgbGreen || c.rgbGreen != c.rgbBlue)) return false;
  }
  return true;
}

bool CxImage::IncreaseBpp(uint32_t bpp) {
  if (!IsValid() || bpp <= m_bpp || (bpp != 4 && bpp != 8 && bpp != 24)) return false;
  CxImage out;
  // The work goes into out, so a failure leaves this image's pixels as they were.
  if (!WithoutThrowing(*this, [&] { return BuildRaised(*this, bpp, out); })) return false;
  // A raised image remembers its transparent colour; the index stays set so
  // that the colour keeps meaning "transparent".
  if (bpp == 24) m_transColor = GetTransColor();
  TakePixelsFrom(out);
  return true;
}

// The new depth need not be lower than the present one: an 8-bit image can be mapped onto another
// 8-bit palette.
bool CxImage::DecreaseBpp(uint32_t bpp, bool errorDiffusion, const RgbQuad* palette,
                          uint32_t importantColors) {
  if (!IsValid() || !palette || (bpp != 1 && bpp != 4 && bpp != 8)) return false;
  CxImage out;
  int32_t keyIndex = -1;
  if (!WithoutThrowing(*this, [&] {
        return BuildMapped(*this, bpp, errorDiffusion, palette, importantColors, out, keyIndex);
      }))
    return false;
  // Read before the pixels and the index are replaced, so that the source's transparent colour is
  // the one kept.
  if (m_transIndex >= 0) m_transColor = GetTransColor();
  TakePixelsFrom(out);
  // This is -1 when the new palette lacks the transparent colour; those pixels were then mapped
  // like any others.
  m_transIndex = keyIndex;
  return true;
}
