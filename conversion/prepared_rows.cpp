/*
 * Serves rows ready for the writer from one cached band of up to 16 source rows. Row fills the
 * band that holds the requested row and answers from it until a row of another band is asked for;
 * AlphaRow goes through Row, so either may be called first. After a failed band the flag stays
 * set, for the caller to test once encoding is over.
 */
#include "prepared_rows.h"

#include <algorithm>
#include <cstring>

#include "image_transform.h"
#include "metadata_transfer.h"

namespace {

// The bytes of a row's pixels, without the padding of an image's rows.
size_t PixelBytes(uint32_t width, uint32_t bpp) {
  // Rounded up to whole bytes: 10 pixels at 1 bit give 17 / 8 = 2.
  return (static_cast<size_t>(width) * bpp + 7) / 8;
}

}  // namespace

void PrepareOutputFacts(CxImage& facts, uint32_t outputType, int32_t quality) {
  PrepareForOutput(facts, outputType, false, quality);
  FitOutputProfile(facts, outputType);
}

PreparedRows::PreparedRows(ImageRows& source, const CxImage& facts, uint32_t outputType,
                           int32_t quality)
    : ImageRows(facts, source.Width(), source.Height()),
      m_source(source),
      m_outputType(outputType),
      m_quality(quality),
      m_blank(PixelBytes(source.Width(), 24)) {}

uint32_t PreparedRows::RowsTogether(uint32_t y) const {
  // For y = 20 the band ends at 32, so 12 rows are left; in a picture 25 rows high, 5.
  return std::min((y / kBandRows + 1) * kBandRows, Height()) - y;
}

const uint8_t* PreparedRows::Row(uint32_t y) {
  if (y >= Height()) return nullptr;
  const uint32_t first = y / kBandRows * kBandRows;
  if ((!m_filled || first != m_bandFirst) && !FillBand(first)) {
    m_failed = true;
    return m_blank.data();
  }
  return m_band.ScanLine(y - first);
}

const uint8_t* PreparedRows::AlphaRow(uint32_t y) {
  // On failure Row returns the blank row, not null, so m_filled has to be tested as well.
  if (!Facts().AlphaIsValid() || !Row(y) || !m_filled) return nullptr;
  return m_band.AlphaScanLine(y - m_bandFirst);
}

bool PreparedRows::FillBand(uint32_t first) {
  m_filled = false;
  const CxImage& from = m_source.Facts();
  const uint32_t rows = std::min(kBandRows, Height() - first);
  // Preparing the previous band may have changed its depth; then the image is created anew,
  // otherwise only its old alpha is dropped.
  if (m_band.GetHeight() != rows || m_band.GetBpp() != from.GetBpp()) {
    if (!m_band.Create(Width(), rows, from.GetBpp(), from.GetType())) return false;
  } else {
    m_band.AlphaDelete();
  }
  if (from.GetBpp() <= 8) m_band.SetPalette(from.GetPalette(), from.GetNumColors());
  m_band.SetTransIndex(from.GetTransIndex());
  m_band.SetTransColor(from.GetTransColor());
  m_band.SetIccProfile(std::vector<uint8_t>(from.GetIccProfile()));
  if (from.AlphaIsValid() && !m_band.AlphaCreate()) return false;
  const size_t rowBytes = PixelBytes(Width(), from.GetBpp());
  for (uint32_t r = 0; r < rows; ++r) {
    std::memcpy(m_band.ScanLine(r), m_source.Row(first + r), rowBytes);
    if (const uint8_t* alpha = m_source.AlphaRow(first + r))
      std::memcpy(m_band.AlphaScanLine(r), alpha, Width());
  }
  PrepareOutputFacts(m_band, m_outputType, m_quality);
  if (m_band.GetBpp() != Facts().GetBpp()) return false;  // a step failed on this band
  m_bandFirst = first;
  m_filled = true;
  return true;
}
