/*
 * Serves the rows of a turned image from a band that is refilled on demand. Row finds the band
 * holding y and calls FillBand when another one is loaded; AlphaRow goes through Row, so pixels
 * and alpha always come from the same band. Returned pointers lead into the band buffers, and
 * asking for a row of another band overwrites what they point to.
 */
#include "pixels/turned_rows.h"

#include <algorithm>

#include "image/pixel_rows.h"
#include "pixels/plane_mapping.h"

namespace {

uint32_t TurnedWidth(const CxImage& image, ImageTurn turn) {
  return TurnSwapsSides(turn) ? image.GetHeight() : image.GetWidth();
}

uint32_t TurnedHeight(const CxImage& image, ImageTurn turn) {
  return TurnSwapsSides(turn) ? image.GetWidth() : image.GetHeight();
}

}  // namespace

// Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives 16
// bytes.
TurnedRows::TurnedRows(const CxImage& image, ImageTurn turn)
    : ImageRows(image, TurnedWidth(image, turn), TurnedHeight(image, turn)),
      m_turn(turn),
      m_rowBytes((static_cast<size_t>(Width()) * image.GetBpp() + 31) / 32 * 4) {
  const size_t rows = std::min(kBandRows, Height());
  m_band.resize(m_rowBytes * rows);
  if (image.AlphaIsValid()) m_alphaBand.resize(static_cast<size_t>(Width()) * rows);
  if (image.GetBpp() < 8) m_indices.resize(Width());
}

// Rows left in y's band, y included: with height 100, row 70 gives min(128, 100) - 70 = 30.
uint32_t TurnedRows::RowsTogether(uint32_t y) const {
  return std::min((y / kBandRows + 1) * kBandRows, Height()) - y;
}

const uint8_t* TurnedRows::Row(uint32_t y) {
  if (y >= Height()) return nullptr;
  const uint32_t first = y / kBandRows * kBandRows;
  // m_filled is needed because m_bandFirst starts at 0, which would pass for a loaded first band.
  if (!m_filled || first != m_bandFirst) FillBand(first);
  return m_band.data() + (y - first) * m_rowBytes;
}

const uint8_t* TurnedRows::AlphaRow(uint32_t y) {
  // The call to Row both checks y and loads the band that the next line indexes.
  if (m_alphaBand.empty() || !Row(y)) return nullptr;
  return m_alphaBand.data() + static_cast<size_t>(y - m_bandFirst) * Width();
}

void TurnedRows::FillBand(uint32_t first) {
  const CxImage& image = Facts();
  const uint32_t rows = std::min(kBandRows, Height() - first);
  const PlaneMapping m = BandMappingOf(m_turn, image.GetWidth(), image.GetHeight(), first);
  // The image's rows lie bottom-up; its top row is ScanLine(0).
  const PixelPlane source{const_cast<uint8_t*>(image.ScanLine(0)),
                          -static_cast<ptrdiff_t>(image.GetEffWidth())};
  const PixelPlane band{m_band.data(), static_cast<ptrdiff_t>(m_rowBytes)};
  switch (image.GetBpp()) {
    case 24: MapPlane<3>(source, band, Width(), rows, m); break;
    case 8: MapPlane<1>(source, band, Width(), rows, m); break;
    default:
      for (uint32_t r = 0; r < rows; ++r) {
        const auto dy = static_cast<ptrdiff_t>(r);
        for (uint32_t dx = 0; dx < Width(); ++dx) {
          // Maps column dx of band row r back to its source pixel; signed arithmetic allows for
          // coefficients that step backwards.
          const ptrdiff_t sx = m.ax * dx + m.bx * dy + m.cx, sy = m.ay * dx + m.by * dy + m.cy;
          m_indices[dx] = image.GetPixelIndex(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy));
        }
        PackIndices(m_indices.data(), image.GetBpp(), Width(), m_band.data() + r * m_rowBytes);
      }
      break;
  }
  if (!m_alphaBand.empty())
    MapPlane<1>(
        {const_cast<uint8_t*>(image.AlphaScanLine(0)), static_cast<ptrdiff_t>(image.GetWidth())},
        {m_alphaBand.data(), static_cast<ptrdiff_t>(Width())}, Width(), rows, m);
  m_bandFirst = first;
  m_filled = true;
}
