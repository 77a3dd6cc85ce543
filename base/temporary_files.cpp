#include "temporary_files.h"

#include <QString>
#include <QSysInfo>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include "paths.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarker = ".qvtmp-";
constexpr size_t kTagDigits = 8;
constexpr auto kSweepInterval = std::chrono::minutes(1);

// A file name holds at most 255 bytes (NTFS counts 255 UTF-16 units, which a
// 255-byte UTF-8 name never exceeds), and the target's own name may already
// be that long: the temporary's copy of it is cut to fit.
constexpr size_t kMaxNameBytes = 255;

// The name cut to at most maxBytes without splitting a UTF-8 character.
std::string ShortenedName(const std::string& name, size_t maxBytes) {
  if (name.size() <= maxBytes) return name;
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// FNV-1a of the host name, as 8 hex digits: short, and the same in every
// process of this machine.
const std::string& ThisMachineTag() {
  static const std::string tag = [] {
    uint32_t hash = 2166136261u;
    for (const char c : QSysInfo::machineHostName().toStdString()) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 16777619u;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string text(kTagDigits, '0');
    for (size_t i = kTagDigits; i-- > 0; hash >>= 4) text[i] = kHex[hash & 0xF];
    return text;
  }();
  return tag;
}

uint64_t ThisProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<uint64_t>(getpid());
#endif
}

// Tells this process apart from an earlier one that had the same id.
uint64_t ThisProcessStamp() {
  static const uint64_t stamp =
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count());
  return stamp;
}

bool ProcessIsAlive(uint64_t pid) {
#ifdef _WIN32
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // denied: it exists
  DWORD exitCode = 0;
  const bool running = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
  CloseHandle(process);
  return running;
#else
  const auto id = static_cast<pid_t>(pid);
  if (id <= 0 || static_cast<uint64_t>(id) != pid) return true;  // not an id to ask about
  return kill(id, 0) == 0 || errno == EPERM;
#endif
}

struct TemporaryName {
  std::string machineTag;
  uint64_t pid = 0;
  uint64_t stamp = 0;
};

bool ParseNumber(const std::string& text, uint64_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

// The parts of a temporary's name; false for any other name.
bool ParseTemporaryName(const std::string& name, TemporaryName& parts) {
  const size_t marker = name.rfind(kMarker);
  if (name.empty() || name[0] != '.' || marker == std::string::npos || marker == 0) return false;
  std::vector<std::string> fields(1);
  for (size_t i = marker + std::char_traits<char>::length(kMarker); i < name.size(); ++i) {
    if (name[i] == '-')
      fields.emplace_back();
    else
      fields.back() += name[i];
  }
  uint64_t number = 0;
  if (fields.size() != 4 || fields[0].size() != kTagDigits || !ParseNumber(fields[1], parts.pid) ||
      !ParseNumber(fields[2], parts.stamp) || !ParseNumber(fields[3], number))
    return false;
  parts.machineTag = fields[0];
  return true;
}

}  // namespace

std::string TemporaryPathFor(const std::string& targetPath) {
  static std::atomic<uint64_t> counter{0};
  const fs::path target = paths::Native(targetPath);
  std::string folder = paths::FromNative(target.parent_path());
  if (!folder.empty() && !paths::IsSeparator(folder.back())) folder += paths::NativeSeparator();
  const std::string unique = ThisMachineTag() + "-" + std::to_string(ThisProcessId()) + "-" +
                             std::to_string(ThisProcessStamp()) + "-" + std::to_string(counter++);
  const size_t room = kMaxNameBytes - 1 - std::char_traits<char>::length(kMarker) - unique.size();
  return folder + "." + ShortenedName(paths::FromNative(target.filename()), room) + kMarker +
         unique;
}

bool IsStaleTemporary(const std::string& fileName) {
  TemporaryName parts;
  if (!ParseTemporaryName(fileName, parts) || parts.machineTag != ThisMachineTag()) return false;
  if (parts.pid == ThisProcessId()) return parts.stamp != ThisProcessStamp();
  return !ProcessIsAlive(parts.pid);
}

size_t RemoveStaleTemporaries(const std::string& folder) {
  size_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(paths::Native(folder.empty() ? "." : folder), ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    if (it->is_directory(entryError) || !IsStaleTemporary(paths::FromNative(it->path().filename())))
      continue;
    if (fs::remove(it->path(), entryError)) ++removed;
  }
  return removed;
}

void RemoveStaleTemporariesWhenDue(const std::string& folder) {
  // Folder -> when it was last swept; guarded by its mutex.
  static std::mutex mutex;
  static std::map<std::string, std::chrono::steady_clock::time_point> swept;
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex);
    const auto found = swept.find(folder);
    if (found != swept.end() && now - found->second < kSweepInterval) return;
    swept[folder] = now;
  }
  RemoveStaleTemporaries(folder);
}
