/*
 * Copies and moves whole files and reads or sets modification times, reporting through results
 * instead of exceptions. A copy streams into an AtomicFileWriter's temporary and touches the
 * target only at Commit. A move first tries a rename through the active CommitSteps, and copies
 * and then removes the source when the two paths lie on different file systems. Order protects the
 * data: the source is removed only after a successful copy.
 */
#include "file_operations.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "atomic_file.h"
#include "commit_steps.h"
#include "paths.h"
#include "stdio_file.h"

namespace fs = std::filesystem;

namespace fileops {

namespace {

constexpr size_t kCopyChunkBytes = 1 << 20;

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Copies the rest of in into the writer's temporary; the first failure of
// either side with its reason.
FileResult CopyBytes(FILE* in, AtomicFileWriter& out) {
  std::vector<char> chunk(kCopyChunkBytes);
  for (;;) {
    const size_t read = std::fread(chunk.data(), 1, chunk.size(), in);
    // A short last chunk is still written before the loop ends: 2.5 MiB arrives as 1048576,
    // 1048576 and 524288 bytes. A size that is an exact multiple takes one more read of 0 bytes,
    // which the first test keeps from being written.
    if (read > 0 && out.Write(chunk.data(), read) != read) return out.Status();
    if (read < chunk.size()) break;
  }
  // fread comes up short both at the end of the file and on an error; only ferror tells them
  // apart.
  return std::ferror(in) ? FileResult::FromErrno(errno) : FileResult::Success();
}

}  // namespace

FileResult CopyFileReplacing(const std::string& source, const std::string& target) {
  const FileHandle in(cfile::Open(source, "rb"));
  if (!in) return FileResult::FromErrno(errno);
  AtomicFileWriter writer(target);
  FileResult result = writer.Open();
  if (result) result = CopyBytes(in.get(), writer);
  if (!result) return result;  // the writer removes the temporary
  // The copy keeps the source's permissions, as the shell's does.
  std::error_code ec;
  const fs::perms permissions = fs::status(paths::Native(source), ec).permissions();
  // Set before Commit, so the target never appears under its name with other permissions. Failure
  // here is tolerated: ec is not returned and the copy still commits.
  if (!ec) fs::permissions(paths::Native(writer.TempPath()), permissions, ec);
  return writer.Commit();
}

FileResult MoveFileReplacing(const std::string& source, const std::string& target) {
  CommitSteps& steps = ActiveCommitSteps();
  const std::error_code renamed = steps.Replace(source, target);
  if (!renamed) {
    // The entry left one folder and came into another: both must last.
    const std::string from = paths::ContainingFolder(source);
    const std::string to = paths::ContainingFolder(target);
    // The new entry is made durable before the loss of the old one. A move within one folder needs
    // a single sync.
    FileResult result = FileResult::FromError(steps.SyncFolder(to));
    if (result && from != to) result = FileResult::FromError(steps.SyncFolder(from));
    return result;
  }
  // Only a cross-device rename is worth a copy; other errors return with the source still in
  // place.
  if (renamed != std::errc::cross_device_link) return FileResult::FromError(renamed);
  FileResult result = CopyFileReplacing(source, target);
  if (!result) return result;
  std::error_code ec;
  fs::remove(paths::Native(source), ec);
  if (ec) return FileResult::FromError(ec);  // both copies stay
  return FileResult::FromError(steps.SyncFolder(paths::ContainingFolder(source)));
}

std::optional<fs::file_time_type> ModificationTime(const std::string& path) {
  std::error_code ec;
  const fs::file_time_type time = fs::last_write_time(paths::Native(path), ec);
  if (ec) return std::nullopt;
  return time;
}

bool SetModificationTime(const std::string& path, fs::file_time_type time) {
  std::error_code ec;
  fs::last_write_time(paths::Native(path), time, ec);
  return !ec;
}

}  // namespace fileops
