#pragma once

#include <cstdio>
#include <string>
#include <system_error>

// The system calls that make a write durable, behind one replaceable object,
// so that a test can watch their order or make one of them fail. Paths are
// UTF-8. Each returns the system's error, or an empty code.
class CommitSteps {
 public:
  virtual ~CommitSteps() = default;

  // Makes the bytes of an open file durable once its stdio buffer is
  // flushed (fsync; FlushFileBuffers on Windows).
  virtual std::error_code SyncData(FILE* file, const std::string& path);
  // Renames from over to, replacing an existing to in one step (rename;
  // MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
  virtual std::error_code Replace(const std::string& from, const std::string& to);
  // Makes the entries of a folder durable, so that a rename into it survives
  // a power cut (fsync of the folder; nothing on Windows, whose rename wrote
  // through). A file system that cannot sync folders counts as done.
  virtual std::error_code SyncFolder(const std::string& folder);
};

// The steps every commit takes: the system's, unless a test put others in.
CommitSteps& ActiveCommitSteps();

// Puts other steps in place for its lifetime. For tests: only while no
// commit runs on another thread.
class ScopedCommitSteps {
 public:
  explicit ScopedCommitSteps(CommitSteps& steps);
  ~ScopedCommitSteps();
  ScopedCommitSteps(const ScopedCommitSteps&) = delete;
  ScopedCommitSteps& operator=(const ScopedCommitSteps&) = delete;

 private:
  CommitSteps* m_previous;
};
