/*
 * Keeps one decoded row and its alpha, and runs ReadNext forward until the row asked for is in the
 * buffer; AlphaRow goes through Row, so both stay in step.
 */
#include "image/decoded_rows.h"

#include <algorithm>

RowByRowSource::RowByRowSource(const CxImage& facts, uint32_t width, uint32_t height,
                               size_t rowBytes)
    : DecodedRows(facts, width, height), m_row(rowBytes) {
  if (facts.AlphaIsValid()) m_alpha.resize(width);
}

const uint8_t* RowByRowSource::Row(uint32_t y) {
  if (y >= Height()) return nullptr;
  // With m_next at 5 the buffer holds row 4: asking for 4 again decodes nothing, asking for 3
  // fails.
  if (!Failed() && y + 1 < m_next) Fail("rows asked for out of order");
  for (; !Failed() && y >= m_next; ++m_next)
    ReadNext(m_next, m_row.data(), m_alpha.empty() ? nullptr : m_alpha.data());
  if (Failed()) {
    std::fill(m_row.begin(), m_row.end(), uint8_t{0});
    std::fill(m_alpha.begin(), m_alpha.end(), uint8_t{255});
  }
  return m_row.data();
}

const uint8_t* RowByRowSource::AlphaRow(uint32_t y) {
  return m_alpha.empty() || !Row(y) ? nullptr : m_alpha.data();
}
