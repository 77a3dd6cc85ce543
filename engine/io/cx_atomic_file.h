#pragma once

#include "atomic_file.h"
#include "io/cx_file.h"

// The codecs' stream over the temporary of an AtomicFileWriter, which the
// caller opens before and commits after encoding.
class CxAtomicFile final : public CxFile {
 public:
  explicit CxAtomicFile(AtomicFileWriter& writer) : m_writer(writer) {}

  size_t Read(void* buffer, size_t size, size_t count) override;
  size_t Write(const void* buffer, size_t size, size_t count) override;
  bool Seek(int64_t offset, int origin) override { return m_writer.Seek(offset, origin); }
  int64_t Tell() override { return m_writer.Tell(); }
  int64_t Size() override { return m_writer.Size(); }
  bool Flush() override { return m_writer.Flush(); }
  bool Eof() override { return m_writer.AtEnd(); }
  bool Error() override { return !m_writer.Status().Ok(); }

 private:
  AtomicFileWriter& m_writer;
};
