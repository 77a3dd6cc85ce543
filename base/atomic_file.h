#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "file_result.h"

// A temporary file written whole and made durable, waiting for its name: the
// first half of a commit, for writers that learn the target's name only
// later (a batch names its outputs in source order, after the work). Place
// renames it over a target in the temporary's own folder and syncs the
// folder; a temporary never placed is removed on destruction. Move-only;
// one object is used by one thread at a time.
class SealedFile {
 public:
  SealedFile() = default;
  ~SealedFile() { Discard(); }
  SealedFile(SealedFile&& other) noexcept;
  SealedFile& operator=(SealedFile&& other) noexcept;
  SealedFile(const SealedFile&) = delete;
  SealedFile& operator=(const SealedFile&) = delete;

  bool Empty() const { return m_tempPath.empty(); }
  const std::string& TempPath() const { return m_tempPath; }

  // Renames the temporary over target, which must lie in the same folder,
  // then syncs the folder. On a failure before the rename the target is
  // untouched and the temporary removed; a failure to sync the folder
  // afterwards is reported too, though the target then holds the new bytes.
  FileResult Place(const std::string& target);
  void Discard();

 private:
  friend class AtomicFileWriter;
  explicit SealedFile(std::string tempPath) : m_tempPath(std::move(tempPath)) {}

  std::string m_tempPath;
};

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
  // The first half of Commit: flushes, syncs and closes, and hands the
  // temporary to sealed (to be placed under any name in the target's
  // folder). On a failure the temporary is removed and sealed stays empty.
  FileResult Seal(SealedFile& sealed);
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
