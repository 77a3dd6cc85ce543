#include "codecs/gif_lzw.h"

#include <algorithm>

GifLzwDecoder::GifLzwDecoder(uint8_t minCodeSize, uint8_t* const* rows, uint32_t width,
                             uint32_t height)
    : m_rows(rows),
      m_width(width),
      m_pixels(static_cast<size_t>(width) * height),
      m_clear(static_cast<uint16_t>(1u << std::min<uint8_t>(minCodeSize, 8))),
      m_end(static_cast<uint16_t>(m_clear + 1)),
      m_minBits(std::min<uint8_t>(minCodeSize, 8)) {
  for (uint16_t root = 0; root < m_clear; ++root) {
    m_prefix[root] = kNoCode;
    m_suffix[root] = static_cast<uint8_t>(root);
    m_first[root] = static_cast<uint8_t>(root);
    m_length[root] = 1;
  }
  Reset();
  if (m_pixels == 0) m_state = State::kFull;
}

void GifLzwDecoder::Reset() {
  m_bits = m_minBits + 1;
  m_next = static_cast<uint16_t>(m_clear + 2);
  m_previous = kNoCode;
}

GifLzwDecoder::State GifLzwDecoder::Feed(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size && m_state == State::kDecoding; ++i) {
    m_accumulator |= static_cast<uint32_t>(data[i]) << m_held;
    m_held += 8;
    // Codes are packed lowest bit first; the width may grow after any code.
    while (m_held >= m_bits && m_state == State::kDecoding) {
      const auto code = static_cast<uint16_t>(m_accumulator & ((1u << m_bits) - 1));
      m_accumulator >>= m_bits;
      m_held -= m_bits;
      Code(code);
    }
  }
  return m_state;
}

void GifLzwDecoder::Code(uint16_t code) {
  if (code == m_clear) {
    Reset();
    return;
  }
  if (code == m_end) {
    m_state = State::kEndCode;
    return;
  }
  if (m_previous == kNoCode) {
    // The first code after a clear code stands for one index.
    if (code > m_clear) {
      m_state = State::kBadCode;
      return;
    }
    Emit(code);
    m_previous = code;
    return;
  }
  // A code names an entry already in the table, or the one it is about to
  // add: the previous string followed by that string's own first index.
  const bool known = code < m_next;
  if (!known && (code != m_next || m_next == kTableSize)) {
    m_state = State::kBadCode;
    return;
  }
  if (m_next < kTableSize) {
    m_prefix[m_next] = m_previous;
    m_suffix[m_next] = known ? m_first[code] : m_first[m_previous];
    m_first[m_next] = m_first[m_previous];
    m_length[m_next] = static_cast<uint16_t>(m_length[m_previous] + 1);
    ++m_next;
    // Once the table holds every code of the current width, codes get one
    // bit wider, up to 12 bits; a full table is kept until a clear code.
    if (m_next >= (1u << m_bits) && m_bits < kMaxCodeBits) ++m_bits;
  }
  Emit(code);
  m_previous = code;
}

void GifLzwDecoder::Emit(uint16_t code) {
  const size_t length = m_length[code];
  const size_t n = std::min(length, m_pixels - m_written);
  // The table links each string to its prefix, so it is written from its
  // last index back; the indices that do not fit are passed over first.
  uint16_t c = code;
  for (size_t k = length; k > n; --k) c = m_prefix[c];
  const size_t last = m_written + n - 1;
  size_t row = last / m_width;
  size_t x = last % m_width;
  uint8_t* dst = m_rows[row];
  for (size_t k = 0; k < n; ++k) {
    dst[x] = m_suffix[c];
    c = m_prefix[c];
    if (x == 0 && k + 1 < n) {
      dst = m_rows[--row];
      x = m_width;
    }
    --x;
  }
  m_written += n;
  if (m_written == m_pixels) m_state = State::kFull;
}
