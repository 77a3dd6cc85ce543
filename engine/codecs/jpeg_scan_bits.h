#pragma once

// The bits of a JPEG scan's entropy-coded data (ITU T.81, F.1.2.3 and
// F.1.2.4): read most significant bit first with the zero byte after each
// 0xFF dropped, and written the same way, with the last byte filled with
// one bits.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace jpeg_scan_bits {

inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_bswap64(v);
}

// Whether any byte of v is 0xFF.
inline bool HasFF64(uint64_t v) {
  const uint64_t inverted = ~v;
  return ((inverted - 0x0101010101010101ull) & v & 0x8080808080808080ull) != 0;
}
inline bool HasFF32(uint32_t v) {
  const uint32_t inverted = ~v;
  return ((inverted - 0x01010101u) & v & 0x80808080u) != 0;
}

}  // namespace jpeg_scan_bits

// Reads the bits of [begin, end), the data up to the marker that ends the
// scan. Past the end it gives zero bits and counts them, so that decoding
// never reads outside the range and a scan cut short shows as Overran().
class ScanReader {
 public:
  ScanReader(const uint8_t* begin, const uint8_t* end) : m_next(begin), m_end(end) {}

  // At least 32 bits ready for Peek and Skip.
  void Fill() {
    if (m_bits < 32) Refill();
  }
  // The next n (0..32) bits, as a number.
  uint32_t Peek(int n) const {
    return static_cast<uint32_t>((m_acc >> (m_bits - n)) & ((uint64_t{1} << n) - 1));
  }
  void Skip(int n) { m_bits -= n; }

  // Whether bits past the end were taken.
  bool Overran() const { return m_bits < m_madeUpBits; }
  // Whether the data ended with less than a byte left over: the fill bits.
  bool AtPadding() const {
    return m_next == m_end && m_bits >= m_madeUpBits && m_bits - m_madeUpBits < 8;
  }

 private:
  void Refill() {
    if (m_end - m_next >= 8) {
      const uint64_t word = jpeg_scan_bits::LoadBigEndian64(m_next);
      if (!jpeg_scan_bits::HasFF64(word)) {
        const int bytes = (63 - m_bits) >> 3;
        m_acc = (m_acc << (8 * bytes)) | (word >> (64 - 8 * bytes));
        m_bits += 8 * bytes;
        m_next += bytes;
        return;
      }
    }
    while (m_bits <= 56) {
      uint8_t byte = 0;
      if (m_next == m_end) {
        m_madeUpBits += 8;
      } else if (m_next[0] != 0xFF) {
        byte = *m_next++;
      } else if (m_end - m_next >= 2 && m_next[1] == 0) {
        byte = 0xFF;
        m_next += 2;
      } else {
        m_end = m_next;  // a marker: the data ends here
        continue;
      }
      m_acc = (m_acc << 8) | byte;
      m_bits += 8;
    }
  }

  uint64_t m_acc = 0;  // the low m_bits bits are unread
  int m_bits = 0;
  int m_madeUpBits = 0;  // zero bits past the end, the lowest of m_acc
  const uint8_t* m_next;
  const uint8_t* m_end;
};

// Writes bits to the end of a byte vector, a zero byte after each 0xFF.
class ScanWriter {
 public:
  explicit ScanWriter(std::vector<uint8_t>& out) : m_out(out), m_size(out.size()) {
    m_out.resize(m_size + kMinRoom);
  }

  // n (0..32) bits of v; at most 32 together with the bits not yet written.
  void Put(uint32_t v, int n) {
    m_acc = (m_acc << n) | v;
    m_bits += n;
    if (m_bits >= 32) {
      m_bits -= 32;
      WriteWord(static_cast<uint32_t>(m_acc >> m_bits));
    }
  }

  // Fills the last byte with one bits and trims the vector to what was written.
  void Finish() {
    m_acc = (m_acc << 7) | 0x7F;
    m_bits += 7;
    while (m_bits >= 8) {
      m_bits -= 8;
      WriteByte(static_cast<uint8_t>(m_acc >> m_bits));
    }
    m_out.resize(m_size);
  }

 private:
  static constexpr size_t kMinRoom = 8;

  void WriteWord(uint32_t word) {
    if (m_out.size() - m_size < kMinRoom) m_out.resize(m_out.size() + m_out.size() / 2 + kMinRoom);
    if (!jpeg_scan_bits::HasFF32(word)) {
      const uint32_t big = __builtin_bswap32(word);
      std::memcpy(m_out.data() + m_size, &big, sizeof big);
      m_size += sizeof big;
      return;
    }
    for (int shift = 24; shift >= 0; shift -= 8) WriteByte(static_cast<uint8_t>(word >> shift));
  }
  void WriteByte(uint8_t byte) {
    if (m_out.size() - m_size < 2) m_out.resize(m_out.size() + kMinRoom);
    m_out[m_size++] = byte;
    if (byte == 0xFF) m_out[m_size++] = 0;
  }

  std::vector<uint8_t>& m_out;
  size_t m_size;  // bytes written; the vector holds spare room past them
  uint64_t m_acc = 0;
  int m_bits = 0;
};
