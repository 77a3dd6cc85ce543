/*
 * Implements the stream over a C FILE, the stream over memory, and the helpers that work on either
 * through CxFile. Without an open file the FILE stream moves no data, reports -1 for position and
 * size, and counts as both ended and failed. The memory stream has one position for reading and
 * writing, over either borrowed bytes, which refuse writes, or its own growing vector.
 */
#include "io/cx_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "stdio_file.h"

int CxFile::GetC() {
  uint8_t c = 0;
  return Read(&c, 1, 1) == 1 ? c : -1;
}

// When this returns false, out may hold partial data and must not be used.
bool ReadAllBytes(CxFile& in, std::vector<uint8_t>& out, uint64_t maxBytes) {
  out.clear();
  const int64_t size = in.Size();
  const int64_t pos = in.Tell();
  if (size >= 0 && pos >= 0 && size >= pos) {
    const auto remaining = static_cast<uint64_t>(size - pos);
    if (remaining > maxBytes) return false;
    out.resize(static_cast<size_t>(remaining));
    if (!out.empty() && in.Read(out.data(), 1, out.size()) != out.size()) return false;
    return true;
  }
  // Size unknown: read in chunks.
  uint8_t chunk[65536];
  for (;;) {
    const size_t n = in.Read(chunk, 1, sizeof chunk);
    if (n == 0) break;
    if (out.size() + n > maxBytes) return false;
    out.insert(out.end(), chunk, chunk + n);
  }
  // A read of 0 bytes means the end or a failure; only the error state tells which.
  return !in.Error();
}

// --- CxIOFile ---------------------------------------------------------------

CxIOFile::~CxIOFile() { Close(); }

bool CxIOFile::Open(const std::string& path, const char* mode) {
  Close();
  m_fp = cfile::Open(path, mode);
  return m_fp != nullptr;
}

// The result matters after writing: fclose flushes what is still buffered, so a full disk may show
// up only here. The pointer is cleared even on failure, because the FILE may not be used after
// fclose.
bool CxIOFile::Close() {
  bool ok = true;
  if (m_fp) ok = std::fclose(m_fp) == 0;
  m_fp = nullptr;
  return ok;
}

size_t CxIOFile::Read(void* buffer, size_t size, size_t count) {
  return m_fp ? std::fread(buffer, size, count, m_fp) : 0;
}

size_t CxIOFile::Write(const void* buffer, size_t size, size_t count) {
  return m_fp ? std::fwrite(buffer, size, count, m_fp) : 0;
}

bool CxIOFile::Seek(int64_t offset, int origin) {
  return m_fp && cfile::Seek(m_fp, offset, origin);
}

int64_t CxIOFile::Tell() { return m_fp ? cfile::Tell(m_fp) : -1; }

int64_t CxIOFile::Size() { return m_fp ? cfile::Size(m_fp) : -1; }

bool CxIOFile::Flush() { return m_fp && std::fflush(m_fp) == 0; }
bool CxIOFile::Eof() { return !m_fp || std::feof(m_fp) != 0; }
bool CxIOFile::Error() { return !m_fp || std::ferror(m_fp) != 0; }

// --- CxMemFile --------------------------------------------------------------

CxMemFile::CxMemFile(const uint8_t* data, size_t size)
    : m_borrowed(data), m_borrowedSize(data ? size : 0) {}

const uint8_t* CxMemFile::GetBuffer() const { return m_borrowed ? m_borrowed : m_owned.data(); }

// Borrowed bytes are copied, since the caller owns them; written bytes are handed over without a
// copy.
std::vector<uint8_t> CxMemFile::TakeBuffer() {
  std::vector<uint8_t> out;
  if (m_borrowed) {
    out.assign(m_borrowed, m_borrowed + m_borrowedSize);
  } else {
    out.swap(m_owned);
  }
  m_borrowed = nullptr;
  m_borrowedSize = 0;
  m_pos = 0;
  return out;
}

size_t CxMemFile::Read(void* buffer, size_t size, size_t count) {
  if (size == 0 || count == 0) return 0;
  // The position may lie past the end after a Seek, where a plain subtraction would wrap around.
  const size_t avail = m_pos < DataSize() ? DataSize() - m_pos : 0;
  // Only whole items are read: with 10 bytes left, a request for 5 items of 4 bytes gives 2 and
  // leaves the last 2 bytes unread.
  const size_t items = std::min(count, avail / size);
  if (items == 0) return 0;
  std::memcpy(buffer, GetBuffer() + m_pos, items * size);
  m_pos += items * size;
  return items;
}

size_t CxMemFile::Write(const void* buffer, size_t size, size_t count) {
  if (m_borrowed || size == 0 || count == 0) return 0;
  if (count > std::numeric_limits<size_t>::max() / size) return 0;
  const size_t bytes = size * count;
  // The vector grows only when the write passes its end, and resize fills any gap with zeros: 4
  // bytes, a seek to 10 and a 2-byte write give 12 bytes, with 4 to 9 zero. Growing may move the
  // data, so a pointer from GetBuffer does not outlast a write.
  if (m_pos + bytes > m_owned.size()) m_owned.resize(m_pos + bytes);
  std::memcpy(m_owned.data() + m_pos, buffer, bytes);
  m_pos += bytes;
  return count;
}

bool CxMemFile::Seek(int64_t offset, int origin) {
  int64_t base = 0;
  if (origin == SEEK_CUR)
    base = static_cast<int64_t>(m_pos);
  else if (origin == SEEK_END)
    base = static_cast<int64_t>(DataSize());
  else if (origin != SEEK_SET)
    return false;
  const int64_t target = base + offset;
  if (target < 0) return false;
  // Seeking past the end of a written stream extends it on the next write.
  if (m_borrowed && static_cast<uint64_t>(target) > m_borrowedSize) return false;
  m_pos = static_cast<size_t>(target);
  return true;
}
