#include "pixels/chroma_halving.h"

#include <algorithm>
#include <cstring>

ChromaHalver::ChromaHalver(uint32_t width, uint32_t height, ImageTurn turn, PixelPlane out)
    : m_width(width),
      m_height(height),
      m_halfWidth((width + 1) / 2),
      m_columnShift(TurnReversesColumns(turn) && width % 2 ? 1 : 0),
      m_rowShift(TurnReversesRows(turn) && height % 2 ? 1 : 0),
      m_out(out),
      m_first(width + 2),
      m_second(width + 2),
      m_sums(2 * size_t{m_halfWidth}) {
  // libjpeg's bias runs along the rows of the turned picture: along this
  // plane's rows, or down its columns when the turn swaps the sides.
  const TurnMatrix t = MatrixOf(turn);
  const uint32_t halfHeight = (height + 1) / 2;
  for (uint32_t parity = 0; parity < 2; ++parity) {
    m_bias[parity].resize(m_halfWidth);
    for (uint32_t x = 0; x < m_halfWidth; ++x) {
      uint32_t column = 0;  // in the turned halved plane
      if (t.xx != 0)
        column = t.xx > 0 ? x : m_halfWidth - 1 - x;
      else
        column = t.xy > 0 ? parity : halfHeight - 1 - parity;
      m_bias[parity][x] = column % 2 ? 2 : 1;
    }
  }
}

void ChromaHalver::Pad(const uint8_t* row, std::vector<uint8_t>& buffer) const {
  std::memcpy(buffer.data() + 1, row, m_width);
  buffer[0] = row[0];
  buffer[m_width + 1] = row[m_width - 1];
}

void ChromaHalver::AddRow(uint32_t y, const uint8_t* row) {
  const uint32_t k = y + m_rowShift;
  if (k % 2 == 0) {
    Pad(row, m_first);
    if (y + 1 == m_height) Emit(m_first, m_first, k / 2);
    return;
  }
  Pad(row, m_second);
  Emit(y == 0 ? m_second : m_first, m_second, k / 2);
}

void ChromaHalver::Emit(const std::vector<uint8_t>& top, const std::vector<uint8_t>& bottom,
                        uint32_t y) {
  // Buffer index j holds column j - 1; output sample i pairs columns
  // 2i - shift and the one after. The sums down come first, in a loop the
  // compiler vectorises.
  const uint8_t* a = top.data() + 1 - m_columnShift;
  const uint8_t* b = bottom.data() + 1 - m_columnShift;
  uint16_t* sums = m_sums.data();
  const uint32_t n = 2 * m_halfWidth;
  for (uint32_t j = 0; j < n; ++j) sums[j] = static_cast<uint16_t>(a[j] + b[j]);
  const uint8_t* bias = m_bias[y % 2].data();
  uint8_t* out = m_out.top + static_cast<ptrdiff_t>(y) * m_out.stride;
  for (uint32_t i = 0; i < m_halfWidth; ++i)
    out[i] = static_cast<uint8_t>((sums[2 * i] + sums[2 * i + 1] + bias[i]) >> 2);
}
