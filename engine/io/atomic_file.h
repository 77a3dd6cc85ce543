#pragma once

#include <filesystem>
#include <string>

#include "io/cx_file.h"

// Writes a file so that it appears complete or not at all: the bytes go to a
// temporary file in the target's folder, which Commit renames over the
// target. Until then an existing target is untouched; an uncommitted
// temporary is removed on destruction.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string targetPath);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool Open();
  CxIOFile& Stream() { return m_stream; }
  // Flushes, closes and renames; false (and nothing replaced) on any failure.
  bool Commit();
  void Discard();
  const std::string& TempPath() const { return m_tempPath; }
  // Forgets the temporary without removing it, for a caller that has moved
  // it into place by other means.
  void Release() {
    m_stream.Close();
    m_tempPath.clear();
  }

 private:
  std::string m_target;
  std::string m_tempPath;
  CxIOFile m_stream;
};

// Converts a UTF-8 path to a filesystem path (also on Windows).
std::filesystem::path PathFromUtf8(const std::string& utf8);
