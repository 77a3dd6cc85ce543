// Resampling with a separable Lanczos-3 filter in fixed point.
//
// Each output row is made in two steps: a vertical pass blends the source rows
// under the filter into one row, and a horizontal pass filters that row into
// the output row, so no intermediate image is kept. Images with
// transparency are resampled as premultiplied B, G, R, A, so the colour of
// transparent pixels does not bleed into edges.
#include "pixels/resample.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/cx_image.h"
#include "image/pixel_rows.h"
#include "pixels/resample_kernels.h"

namespace {

// The source rows in the working layout. Plain 24-bit rows are used where
// they lie; other images are converted row by row into a ring that holds the
// widest filter window (windows only move down, so each row converts once).
class SourceRows {
 public:
  SourceRows(const CxImage& image, uint32_t channels, uint32_t window)
      : m_image(image), m_reader(image), m_channels(channels) {
    m_direct = channels == 3 && image.GetBpp() == 24;
    if (!m_direct) {
      m_rowBytes = static_cast<size_t>(image.GetWidth()) * channels;
      m_ring.resize(m_rowBytes * window);
      m_slotRow.assign(window, UINT32_MAX);
    }
  }

  const uint8_t* Row(uint32_t y) {
    if (m_direct) return m_image.ScanLine(y);
    const size_t slot = y % m_slotRow.size();
    uint8_t* row = m_ring.data() + slot * m_rowBytes;
    if (m_slotRow[slot] != y) {
      m_slotRow[slot] = y;
      Convert(y, row);
    }
    return row;
  }

 private:
  void Convert(uint32_t y, uint8_t* row) {
    if (m_channels == 3) {
      m_reader.Bgr(y, row);
      return;
    }
    m_reader.Bgra(y, row);
    for (size_t i = 0; i < m_rowBytes; i += 4) {
      const int a = row[i + 3];
      for (size_t c = 0; c < 3; ++c)
        row[i + c] = static_cast<uint8_t>((row[i + c] * a + 127) / 255);
    }
  }

  const CxImage& m_image;
  RowReader m_reader;
  uint32_t m_channels;
  bool m_direct = false;
  size_t m_rowBytes = 0;
  std::vector<uint8_t> m_ring;
  std::vector<uint32_t> m_slotRow;
};

// Writes filtered 4-byte pixels as a row of the 24-bit output: plain colour,
// or, when premultiplied with alpha, colour and the alpha plane's row.
void StoreRow(const uint8_t* pixels, uint32_t width, bool premultiplied, uint8_t* bgr,
              uint8_t* alpha) {
  for (uint32_t x = 0; x < width; ++x, pixels += 4, bgr += 3) {
    if (!premultiplied) {
      std::memcpy(bgr, pixels, 3);
      continue;
    }
    alpha[x] = pixels[3];
    for (int c = 0; c < 3; ++c) bgr[c] = Unpremultiply(pixels[c], pixels[3]);
  }
}

// Output columns and rows whose filter taps are held at once: the taps of a
// very wide or tall output are made and used a stretch at a time.
constexpr uint32_t kStretch = 2048;

}  // namespace

bool ResampleInto(const CxImage& image, uint32_t dstWidth, uint32_t dstHeight, CxImage& out) {
  if (!out.Create(dstWidth, dstHeight, 24)) return false;
  const bool transparent = RowReader(image).HasTransparency();
  const uint32_t channels = transparent ? 4 : 3;
  if (transparent) out.AlphaCreate();

  const uint32_t srcWidth = image.GetWidth(), srcHeight = image.GetHeight();
  const uint32_t window = MaxTapCount(srcHeight, dstHeight);
  SourceRows source(image, channels, window);
  std::vector<const uint8_t*> rows(window);
  std::vector<uint8_t> blended, filtered;
  for (uint32_t x0 = 0; x0 < dstWidth; x0 += kStretch) {
    const uint32_t nx = std::min(kStretch, dstWidth - x0);
    FilterTaps tx = ComputeTaps(srcWidth, dstWidth, x0, nx);
    // The source columns these outputs read, blended first by the vertical pass.
    uint32_t spanBegin = srcWidth, spanEnd = 0;
    for (uint32_t i = 0; i < nx; ++i) {
      spanBegin = std::min(spanBegin, tx.first[i]);
      spanEnd = std::max(spanEnd, tx.first[i] + tx.count[i]);
    }
    for (uint32_t& first : tx.first) first -= spanBegin;
    const size_t offset = static_cast<size_t>(spanBegin) * channels;
    const size_t len = static_cast<size_t>(spanEnd - spanBegin) * channels;
    // The horizontal pass reads a little past the last pixel (BlendPixels).
    blended.resize(len + 8);
    filtered.resize(4 * static_cast<size_t>(nx));
    for (uint32_t y0 = 0; y0 < dstHeight; y0 += kStretch) {
      const uint32_t ny = std::min(kStretch, dstHeight - y0);
      const FilterTaps ty = ComputeTaps(srcHeight, dstHeight, y0, ny);
      for (uint32_t j = 0; j < ny; ++j) {
        const uint32_t n = ty.count[j];
        for (uint32_t k = 0; k < n; ++k) rows[k] = source.Row(ty.first[j] + k) + offset;
        BlendRows(rows.data(), ty.WeightsOf(j), n, len, blended.data());
        BlendPixels(blended.data(), channels, tx, filtered.data());
        uint8_t* alpha = out.AlphaScanLine(y0 + j);
        StoreRow(filtered.data(), nx, transparent,
                 out.ScanLine(y0 + j) + 3 * static_cast<size_t>(x0), alpha ? alpha + x0 : nullptr);
      }
    }
  }
  return true;
}

// mode selects nothing: every call uses the one filter above.
bool CxImage::Resample(int32_t newWidth, int32_t newHeight, int /*mode*/) {
  if (!IsValid() || newWidth <= 0 || newHeight <= 0) return false;
  CxImage out;
  bool keyed = false;
  const bool ok = WithoutThrowing(*this, [&] {
    keyed = RowReader(*this).HasKey();
    return ResampleInto(*this, static_cast<uint32_t>(newWidth), static_cast<uint32_t>(newHeight),
                        out);
  });
  if (!ok) {
    if (!out.GetLastError().empty()) SetLastError(out.GetLastError());
    return false;
  }
  // Palette indices and transparent keys mean nothing in new 24-bit pixels;
  // transparency now lives in the alpha plane.
  if (m_bpp <= 8 || keyed) m_transIndex = -1;
  TakePixelsFrom(out);
  return true;
}
