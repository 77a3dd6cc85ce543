/*
 * Turns item counts into byte counts for the writer and back, counting whole items only; a zero
 * size or overflowing product gives 0.
 */
#include "io/cx_atomic_file.h"

#include <limits>

size_t CxAtomicFile::Read(void* buffer, size_t size, size_t count) {
  if (size == 0 || count > std::numeric_limits<size_t>::max() / size) return 0;
  return m_writer.Read(buffer, size * count) / size;
}

size_t CxAtomicFile::Write(const void* buffer, size_t size, size_t count) {
  if (size == 0 || count > std::numeric_limits<size_t>::max() / size) return 0;
  return m_writer.Write(buffer, size * count) / size;
}
