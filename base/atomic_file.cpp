/*
 * Replaces a file in steps: Open creates a uniquely named temporary, the stream calls fill it,
 * Seal makes it durable and closes it, and SealedFile::Place renames it over the target. Ownership
 * of the temporary is its path: whichever object holds a non-empty m_tempPath removes the file in
 * Discard, so each handover clears the old holder's path. Stream failures gather in m_status,
 * which lets callers check once, at the commit.
 */
#include "atomic_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "commit_steps.h"
#include "paths.h"
#include "stdio_file.h"
#include "temporary_files.h"

namespace {

constexpr int kOpenAttempts = 16;

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string targetPath) : m_target(std::move(targetPath)) {}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

FileResult AtomicFileWriter::Open() {
  Discard();
  m_status = FileResult::Success();
  RemoveStaleTemporariesWhenDue(paths::ContainingFolder(m_target));
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    const std::string candidate = TemporaryPathFor(m_target);
    // "x": fail if the name exists, so we never write into someone else's
    // file; "+": encoders that patch what they wrote (TIFF) read it back.
    m_file = cfile::Open(candidate, "w+bx");
    if (m_file) {
      m_tempPath = candidate;
      return m_status;
    }
    // Only a taken name is worth another candidate; a missing folder or refused access would fail
    // again. After the last collision EEXIST itself is reported.
    if (errno != EEXIST) break;
  }
  m_status = FileResult::FromErrno(errno);
  return m_status;
}

void AtomicFileWriter::Note(const FileResult& failure) {
  // Later failures are often just consequences of the first, so they do not overwrite it.
  if (m_status.Ok()) m_status = failure;
}

size_t AtomicFileWriter::Write(const void* data, size_t bytes) {
  if (!m_file || bytes == 0) return 0;
  const size_t written = std::fwrite(data, 1, bytes, m_file);
  if (written != bytes) Note(FileResult::FromErrno(errno));
  return written;
}

size_t AtomicFileWriter::Read(void* data, size_t bytes) {
  if (!m_file || bytes == 0) return 0;
  const size_t read = std::fread(data, 1, bytes, m_file);
  // A short read at the end of the file is normal; only a stream error counts as a failure.
  if (read != bytes && std::ferror(m_file)) Note(FileResult::FromErrno(errno));
  return read;
}

bool AtomicFileWriter::Seek(int64_t offset, int origin) {
  if (!m_file) return false;
  const bool moved = cfile::Seek(m_file, offset, origin);
  if (!moved) Note(FileResult::FromErrno(errno));
  return moved;
}

int64_t AtomicFileWriter::Tell() { return m_file ? cfile::Tell(m_file) : -1; }

int64_t AtomicFileWriter::Size() { return m_file ? cfile::Size(m_file) : -1; }

bool AtomicFileWriter::Flush() {
  if (!m_file) return false;
  if (std::fflush(m_file) == 0) return true;
  Note(FileResult::FromErrno(errno));
  return false;
}

bool AtomicFileWriter::AtEnd() const { return !m_file || std::feof(m_file) != 0; }

FileResult AtomicFileWriter::Seal(SealedFile& sealed) {
  sealed.Discard();
  // Without a stream there is nothing to seal: a failed Open reports its own reason, a writer
  // never opened reports Other.
  if (!m_file) return m_status.Ok() ? FileResult::Failure(FileErrorCode::Other) : m_status;
  // Flushing comes first because a sync covers only bytes that have left the stdio buffer. After
  // an earlier failure both are skipped, as the temporary is going to be removed.
  if (m_status.Ok() && Flush())
    Note(FileResult::FromError(ActiveCommitSteps().SyncData(m_file, m_tempPath)));
  FILE* file = m_file;
  // Cleared before the result is known: fclose ends the stream even when it fails, and Discard
  // must not close it again.
  m_file = nullptr;
  if (std::fclose(file) != 0) Note(FileResult::FromErrno(errno));
  if (!m_status.Ok()) {
    FileResult failure = m_status;
    Discard();
    return failure;
  }
  sealed = SealedFile(std::move(m_tempPath));
  // A moved-from string may still hold text; left so, Discard would delete the file that sealed
  // now owns.
  m_tempPath.clear();
  return m_status;
}

FileResult AtomicFileWriter::Commit() {
  SealedFile sealed;
  const FileResult result = Seal(sealed);
  return result ? sealed.Place(m_target) : result;
}

void AtomicFileWriter::Discard() {
  // Closed before removal, since Windows does not delete a file that is still open this way.
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  if (!m_tempPath.empty()) {
    std::error_code ec;
    std::filesystem::remove(paths::Native(m_tempPath), ec);
    m_tempPath.clear();
  }
}

SealedFile::SealedFile(SealedFile&& other) noexcept : m_tempPath(std::move(other.m_tempPath)) {
  other.m_tempPath.clear();
}

SealedFile& SealedFile::operator=(SealedFile&& other) noexcept {
  if (this != &other) {
    // Removes the temporary this object still owns, which would otherwise be left behind when its
    // path is overwritten.
    Discard();
    m_tempPath = std::move(other.m_tempPath);
    other.m_tempPath.clear();
  }
  return *this;
}

FileResult SealedFile::Place(const std::string& target) {
  if (m_tempPath.empty()) return FileResult::Failure(FileErrorCode::Other);
  CommitSteps& steps = ActiveCommitSteps();
  FileResult renamed = FileResult::FromError(steps.Replace(m_tempPath, target));
  if (!renamed) {
    Discard();
    return renamed;
  }
  // The temporary's name is gone after the rename, so nothing is left to discard even if the
  // folder sync fails.
  m_tempPath.clear();
  return FileResult::FromError(steps.SyncFolder(paths::ContainingFolder(target)));
}

void SealedFile::Discard() {
  if (m_tempPath.empty()) return;
  std::error_code ec;
  std::filesystem::remove(paths::Native(m_tempPath), ec);
  m_tempPath.clear();
}

FileResult WriteFileAtomically(const std::string& targetPath, const void* data, size_t size) {
  AtomicFileWriter writer(targetPath);
  FileResult result = writer.Open();
  if (!result) return result;
  writer.Write(data, size);
  return writer.Commit();  // a failed write fails the commit with its reason
}
