#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_order.h"
#include "io/cx_file.h"

// A bounded, buffered stream reader for the codecs that parse their files
// themselves (BMP, PCX) or feed a library in small pieces (GIF).
//
// Reads a stream from the position it had when the reader was made (the
// origin); offsets are counted from there. Every read is bounded by the end of
// the stream: a read that cannot be served in full returns false, so a
// truncated file can never be read past its end. Not thread-safe; the reader
// borrows the stream for its lifetime and moves its position.
class ByteReader {
 public:
  static constexpr size_t kDecodeBuffer = 64 * 1024;
  static constexpr size_t kHeaderBuffer = 256;  // enough for a probe
  explicit ByteReader(CxFile& in, size_t bufferBytes = kDecodeBuffer);
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  // Bytes from the origin to the end of the stream; -1 when the stream cannot
  // tell its size.
  int64_t Size() const { return m_size; }
  uint64_t Tell() const { return m_bufferStart + m_pos; }
  bool Seek(uint64_t offset);

  bool Read(uint8_t* out, size_t count) { return ReadUpTo(out, count) == count; }
  // Reads what the stream still holds, up to count bytes; returns how many.
  size_t ReadUpTo(uint8_t* out, size_t count);
  bool ReadByte(uint8_t& out) {
    if (m_pos == m_end && !Refill()) return false;
    out = m_buffer[m_pos++];
    return true;
  }

 private:
  bool Refill();

  CxFile& m_in;
  int64_t m_origin = 0;
  int64_t m_size = -1;
  uint64_t m_bufferStart = 0;  // offset of m_buffer[0] from the origin
  size_t m_pos = 0;
  size_t m_end = 0;
  std::vector<uint8_t> m_buffer;
};
