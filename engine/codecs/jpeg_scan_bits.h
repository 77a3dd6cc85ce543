#pragma once

// The bits of a JPEG scan's entropy-coded data (ITU T.81, F.1.2.3 and
// F.1.2.4): written most significant bit first with a zero byte after each
// 0xFF, the last byte filled with one bits.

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

}  // namespace jpeg_scan_bits

// Writes bits to the end of a byte vector. The bits go out without the
// stuffed zero bytes and without a test for 0xFF or a branch on how many
// bits are waiting (a full word is stored at each call and the position
// moves by the bytes completed); Finish puts the zero after each 0xFF in
// one pass at the end.
class ScanWriter {
 public:
  explicit ScanWriter(std::vector<uint8_t>& out)
      : m_out(out), m_begin(out.size()), m_size(out.size()) {
    m_out.resize(m_size + kRoom);
  }

  // n (1..32) bits of v.
  void Put(uint32_t v, int n) {
    m_acc = (m_acc << n) | v;
    m_bits += n;
    if (m_out.size() - m_size < kRoom) m_out.resize(m_out.size() + m_out.size() / 2 + kRoom);
    const uint64_t word = __builtin_bswap64(m_acc << (64 - m_bits));
    std::memcpy(m_out.data() + m_size, &word, sizeof word);
    m_size += static_cast<size_t>(m_bits >> 3);
    m_bits &= 7;
  }

  // Bits put without a test for room, by a writer that knows how many bytes
  // it makes: a cursor from Room(bytes) puts at most that many and is handed
  // back to Done before the writer is used again. A value, so that its state
  // stays in registers while bytes are stored through it.
  struct Cursor {
    uint8_t* at;
    uint64_t acc;
    int bits;

    void Put(uint32_t v, int n) {
      acc = (acc << n) | v;
      bits += n;
      const uint64_t word = __builtin_bswap64(acc << (64 - bits));
      std::memcpy(at, &word, sizeof word);
      at += bits >> 3;
      bits &= 7;
    }
  };
  Cursor Room(size_t bytes) {
    if (m_out.size() - m_size < bytes + kRoom) m_out.resize(m_size + bytes + kRoom);
    return {m_out.data() + m_size, m_acc, m_bits};
  }
  void Done(const Cursor& cursor) {
    m_size = static_cast<size_t>(cursor.at - m_out.data());
    m_acc = cursor.acc;
    m_bits = cursor.bits;
  }

  // Fills the last byte with one bits, stuffs the zero bytes and trims the
  // vector to what was written.
  void Finish() {
    if (m_bits) Put((1u << (8 - m_bits)) - 1, 8 - m_bits);
    size_t stuffed = 0;
    for (size_t i = m_begin; i < m_size; ++i) stuffed += m_out[i] == 0xFF;
    m_out.resize(m_size + stuffed);
    // From the end, so that every byte moves once.
    size_t read = m_size;
    size_t write = m_size + stuffed;
    while (write != read) {
      if (read - m_begin >= 8 &&
          !jpeg_scan_bits::HasFF64(jpeg_scan_bits::LoadBigEndian64(m_out.data() + read - 8))) {
        read -= 8;
        write -= 8;
        std::memmove(m_out.data() + write, m_out.data() + read, 8);
        continue;
      }
      const uint8_t byte = m_out[--read];
      if (byte == 0xFF) m_out[--write] = 0;
      m_out[--write] = byte;
    }
  }

 private:
  // Put stores 8 bytes; 32 bits make at most 5 complete.
  static constexpr size_t kRoom = 16;

  std::vector<uint8_t>& m_out;
  size_t m_begin;  // where the scan data starts
  size_t m_size;   // bytes complete; the vector holds spare room past them
  uint64_t m_acc = 0;
  int m_bits = 0;  // bits waiting at the bottom of m_acc, fewer than 8
};
