/*
 * Serves reads from a buffer that is refilled from the stream as it runs out. The next byte's
 * offset is m_bufferStart + m_pos, which refills and seeks both keep true.
 */
#include "io/byte_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

ByteReader::ByteReader(CxFile& in, size_t bufferBytes)
    : m_in(in), m_buffer(std::max<size_t>(bufferBytes, 1)) {
  m_origin = in.Tell();
  const int64_t size = in.Size();
  if (m_origin < 0) m_origin = 0;
  if (size >= m_origin) m_size = size - m_origin;
}

// Call only when m_pos equals m_end: bytes still unread would be skipped. At the end of the stream
// m_end becomes 0, so Tell stays right and a repeated call moves nothing.
bool ByteReader::Refill() {
  m_bufferStart += m_end;
  m_pos = m_end = 0;
  m_end = m_in.Read(m_buffer.data(), 1, m_buffer.size());
  return m_end > 0;
}

bool ByteReader::Seek(uint64_t offset) {
  // A target inside the buffer, or just past its last byte, needs no stream access.
  if (offset >= m_bufferStart && offset - m_bufferStart <= m_end) {
    m_pos = static_cast<size_t>(offset - m_bufferStart);
    return true;
  }
  if (offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - m_origin)) return false;
  if (!m_in.Seek(m_origin + static_cast<int64_t>(offset), SEEK_SET)) return false;
  m_bufferStart = offset;
  m_pos = m_end = 0;
  return true;
}

size_t ByteReader::ReadUpTo(uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (m_pos == m_end && !Refill()) break;
    const size_t n = std::min(count - done, m_end - m_pos);
    std::memcpy(out + done, m_buffer.data() + m_pos, n);
    m_pos += n;
    done += n;
  }
  return done;
}
