/*
 * Collects the file system facts that tell one state of a file from another, to be compared for
 * equality; a path that cannot be queried gives the default stamp, so two absent files compare
 * equal.
 */
#include "source_stamp.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "paths.h"

SourceStamp StampSource(const std::string& path) {
  SourceStamp stamp;
#ifdef _WIN32
  // No inode or change time here: size and write time tell replaced files apart.
  std::error_code ec;
  const std::filesystem::path native = paths::Native(path);
  const auto size = std::filesystem::file_size(native, ec);
  if (ec) return stamp;
  const auto written = std::filesystem::last_write_time(native, ec);
  if (ec) return stamp;
  // Set only after both queries succeed, so a failure leaves no half-filled stamp.
  stamp.exists = true;
  stamp.size = size;
  stamp.modifiedNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
#else
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return stamp;
  constexpr int64_t kNs = 1000000000;
  stamp.exists = true;
  stamp.device = static_cast<uint64_t>(info.st_dev);
  stamp.inode = static_cast<uint64_t>(info.st_ino);
  stamp.size = static_cast<uint64_t>(info.st_size);
  stamp.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * kNs + info.st_mtim.tv_nsec;
  // The change time also moves when a file's write time is set back by hand.
  stamp.changedNs = static_cast<int64_t>(info.st_ctim.tv_sec) * kNs + info.st_ctim.tv_nsec;
#endif
  return stamp;
}
