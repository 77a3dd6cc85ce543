/*
 * Supplies the system calls that make a file replacement durable, each reporting its failure as an
 * error code. Callers reach them through ActiveCommitSteps, an atomic pointer that starts at the
 * system's steps and that ScopedCommitSteps redirects for its lifetime.
 */
#include "commit_steps.h"

#include <atomic>
#include <cerrno>

#include "paths.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Must run directly after the failing call, before another call can change the thread's last
// error.
std::error_code LastError() {
#ifdef _WIN32
  return {static_cast<int>(GetLastError()), std::system_category()};
#else
  return {errno, std::generic_category()};
#endif
}

CommitSteps g_systemSteps;
std::atomic<CommitSteps*> g_activeSteps{&g_systemSteps};

}  // namespace

// Works below stdio, so the caller flushes the stream first.
std::error_code CommitSteps::SyncData(FILE* file, const std::string& /*path*/) {
#ifdef _WIN32
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return FlushFileBuffers(handle) ? std::error_code() : LastError();
#else
  const int fd = fileno(file);
#ifdef __APPLE__
  // fsync leaves the bytes in the drive's cache there; F_FULLFSYNC does not.
  if (fcntl(fd, F_FULLFSYNC) == 0) return {};
#endif
  return fsync(fd) == 0 ? std::error_code() : LastError();
#endif
}

std::error_code CommitSteps::Replace(const std::string& from, const std::string& to) {
#ifdef _WIN32
  const bool moved = MoveFileExW(paths::Native(from).c_str(), paths::Native(to).c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  return moved ? std::error_code() : LastError();
#else
  return std::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : LastError();
#endif
}

std::error_code CommitSteps::SyncFolder(const std::string& folder) {
#ifdef _WIN32
  (void)folder;
  return {};
#else
  // A folder that cannot be opened for reading cannot be synced by anyone.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  // The error is captured before close, which may change errno.
  std::error_code error = fsync(fd) == 0 ? std::error_code() : LastError();
  close(fd);
  if (error == std::errc::invalid_argument || error == std::errc::not_supported ||
      error == std::errc::operation_not_supported)
    return {};  // this file system does not sync folders
  return error;
#endif
}

CommitSteps& ActiveCommitSteps() { return *g_activeSteps.load(std::memory_order_acquire); }

// The steps are kept by pointer and must outlive the scope. Nested scopes have to end in reverse
// order, as each puts back the pointer it found.
ScopedCommitSteps::ScopedCommitSteps(CommitSteps& steps)
    : m_previous(g_activeSteps.exchange(&steps, std::memory_order_acq_rel)) {}

ScopedCommitSteps::~ScopedCommitSteps() {
  g_activeSteps.store(m_previous, std::memory_order_release);
}
