#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "io/cx_file.h"

// A write stream that takes the first `capacity` bytes and then refuses
// every write, as a full disk does: encoders must fail cleanly on it.
class FailingStream final : public CxFile {
 public:
  explicit FailingStream(size_t capacity) : m_capacity(capacity) {}

  size_t Read(void*, size_t, size_t) override { return 0; }
  size_t Write(const void*, size_t size, size_t count) override {
    if (size == 0) return 0;
    const size_t items = std::min(count, (m_capacity - m_written) / size);
    m_written += items * size;
    return items;
  }
  bool Seek(int64_t, int) override { return false; }
  int64_t Tell() override { return static_cast<int64_t>(m_written); }
  int64_t Size() override { return static_cast<int64_t>(m_written); }
  bool Flush() override { return true; }
  bool Eof() override { return true; }
  bool Error() override { return m_written == m_capacity; }

 private:
  size_t m_capacity;
  size_t m_written = 0;
};
