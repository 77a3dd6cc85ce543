#include "file_operations.h"

#include <filesystem>
#include <system_error>

#include "io/atomic_file.h"

namespace fs = std::filesystem;

namespace fileops {

bool CopyFileReplacing(const std::string& source, const std::string& target) {
  // Reserve a temporary name beside the target, then let the library copy
  // into it (it may use the kernel's fast copy) and rename it into place.
  AtomicFileWriter writer(target);
  if (!writer.Open()) return false;
  writer.Stream().Close();
  std::error_code ec;
  if (!fs::copy_file(PathFromUtf8(source), PathFromUtf8(writer.TempPath()),
                     fs::copy_options::overwrite_existing, ec) ||
      ec)
    return false;
  fs::rename(PathFromUtf8(writer.TempPath()), PathFromUtf8(target), ec);
  if (ec) return false;  // the writer removes the temporary
  writer.Release();
  return true;
}

bool MoveFileReplacing(const std::string& source, const std::string& target) {
  std::error_code ec;
  fs::rename(PathFromUtf8(source), PathFromUtf8(target), ec);
  if (!ec) return true;
  if (ec != std::errc::cross_device_link) return false;
  if (!CopyFileReplacing(source, target)) return false;
  return fs::remove(PathFromUtf8(source), ec) && !ec;
}

std::optional<fs::file_time_type> ModificationTime(const std::string& path) {
  std::error_code ec;
  const fs::file_time_type time = fs::last_write_time(PathFromUtf8(path), ec);
  if (ec) return std::nullopt;
  return time;
}

bool SetModificationTime(const std::string& path, fs::file_time_type time) {
  std::error_code ec;
  fs::last_write_time(PathFromUtf8(path), time, ec);
  return !ec;
}

}  // namespace fileops
