#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A byte stream the codecs read from and write to. Failures are results:
// Read returns fewer items than asked, Write/Seek/Flush return false.
// A stream object is used by one thread at a time.
class CxFile {
 public:
  virtual ~CxFile() = default;

  // Reads up to count items of size bytes; returns the number of whole items read.
  virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
  // Writes count items of size bytes; returns the number of whole items written.
  virtual size_t Write(const void* buffer, size_t size, size_t count) = 0;
  // origin is SEEK_SET, SEEK_CUR or SEEK_END.
  virtual bool Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() = 0;
  virtual int64_t Size() = 0;
  virtual bool Flush() = 0;
  virtual bool Eof() = 0;
  virtual bool Error() = 0;

  // Reads one byte; -1 at the end or on error.
  int GetC();
};

// A stream over a C FILE that the object opens itself (Open) and closes on
// Close or destruction.
class CxIOFile final : public CxFile {
 public:
  CxIOFile() = default;
  ~CxIOFile() override;
  CxIOFile(const CxIOFile&) = delete;
  CxIOFile& operator=(const CxIOFile&) = delete;

  // Opens a UTF-8 path with an fopen mode ("rb", "wb").
  bool Open(const std::string& path, const char* mode);
  bool Close();

  size_t Read(void* buffer, size_t size, size_t count) override;
  size_t Write(const void* buffer, size_t size, size_t count) override;
  bool Seek(int64_t offset, int origin) override;
  int64_t Tell() override;
  int64_t Size() override;
  bool Flush() override;
  bool Eof() override;
  bool Error() override;

 private:
  FILE* m_fp = nullptr;
};

// A stream over a growable memory buffer (for writing), or over borrowed
// bytes (for reading, which then are never written).
class CxMemFile final : public CxFile {
 public:
  CxMemFile() = default;
  // Reads from bytes the caller keeps alive for the life of the stream.
  CxMemFile(const uint8_t* data, size_t size);

  size_t Read(void* buffer, size_t size, size_t count) override;
  size_t Write(const void* buffer, size_t size, size_t count) override;
  bool Seek(int64_t offset, int origin) override;
  int64_t Tell() override { return static_cast<int64_t>(m_pos); }
  int64_t Size() override { return static_cast<int64_t>(DataSize()); }
  bool Flush() override { return true; }
  bool Eof() override { return m_pos >= DataSize(); }
  bool Error() override { return false; }

  // The bytes of the stream: what was written, or the borrowed input.
  const uint8_t* GetBuffer() const;
  // Takes the written bytes out of the stream, leaving it empty.
  std::vector<uint8_t> TakeBuffer();

 private:
  size_t DataSize() const { return m_borrowed ? m_borrowedSize : m_owned.size(); }

  std::vector<uint8_t> m_owned;
  const uint8_t* m_borrowed = nullptr;
  size_t m_borrowedSize = 0;
  size_t m_pos = 0;
};

// Reads the whole rest of a stream into memory, refusing more than maxBytes.
bool ReadAllBytes(CxFile& in, std::vector<uint8_t>& out, uint64_t maxBytes);
