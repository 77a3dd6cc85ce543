#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "file_result.h"

// Writes a file so that it appears complete or not at all, also after a
// crash or a power cut: the bytes go to a temporary file in the target's
// folder (temporary_files.h); Commit flushes and syncs it, renames it over
// the target and syncs the folder (commit_steps.h). Until the rename an
// existing target is untouched; an uncommitted temporary is removed on
// destruction. Opening also clears the folder of temporaries that killed
// processes left there.
//
// The temporary is a random-access stream, for encoders that seek. The first
// failing call on it is kept with its reason, and Commit then fails with that
// reason. One object is used by one thread at a time.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string targetPath);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  FileResult Open();

  // The stream calls answer as their stdio namesakes do; origin is SEEK_SET,
  // SEEK_CUR or SEEK_END.
  size_t Write(const void* data, size_t bytes);
  size_t Read(void* data, size_t bytes);
  bool Seek(int64_t offset, int origin);
  int64_t Tell();
  int64_t Size();
  bool Flush();
  bool AtEnd() const;
  // The first failure on the stream; Success while there is none.
  const FileResult& Status() const { return m_status; }

  // Flushes, syncs, closes and renames. On a failure before the rename the
  // target is untouched; a failure to sync the folder afterwards is reported
  // too, though the target then already holds the new bytes.
  FileResult Commit();
  void Discard();
  const std::string& TempPath() const { return m_tempPath; }

 private:
  // Keeps the first failure.
  void Note(const FileResult& failure);

  std::string m_target;
  std::string m_tempPath;
  FILE* m_file = nullptr;
  FileResult m_status;
};

// Writes bytes to a file through an AtomicFileWriter.
FileResult WriteFileAtomically(const std::string& targetPath, const void* data, size_t size);
