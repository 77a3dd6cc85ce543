#include "io/atomic_file.h"

#include <atomic>
#include <chrono>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

std::filesystem::path PathFromUtf8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

namespace {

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

std::string TempNameFor(const std::string& target, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const auto stamp =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
#ifdef _WIN32
  const unsigned long long pid = 0;
#else
  const auto pid = static_cast<unsigned long long>(getpid());
#endif
  const std::filesystem::path p = PathFromUtf8(target);
  const std::u8string name = p.filename().u8string();
  const std::string base(name.begin(), name.end());
  const std::u8string parent = p.parent_path().u8string();
  std::string dir(parent.begin(), parent.end());
  if (!dir.empty()) dir += static_cast<char>(std::filesystem::path::preferred_separator);
  const std::string unique = std::to_string(pid) + "-" + std::to_string(stamp % 1000000007ull) +
                             "-" + std::to_string(counter++) + "-" + std::to_string(attempt);
  return dir + "." + ShortenedName(base, kMaxNameBytes - 8 - unique.size()) + ".qvtmp-" + unique;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string targetPath) : m_target(std::move(targetPath)) {}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Open() {
  Discard();
  for (unsigned attempt = 0; attempt < 16; ++attempt) {
    const std::string candidate = TempNameFor(m_target, attempt);
    // "x": fail if the name exists, so we never write into someone else's file.
    if (m_stream.Open(candidate, "wbx")) {
      m_tempPath = candidate;
      return true;
    }
    std::error_code ec;
    if (!std::filesystem::exists(PathFromUtf8(candidate), ec)) return false;
  }
  return false;
}

bool AtomicFileWriter::Commit() {
  if (m_tempPath.empty()) return false;
  const bool written = m_stream.Flush() && !m_stream.Error();
  const bool closed = m_stream.Close();
  if (!written || !closed) {
    Discard();
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(PathFromUtf8(m_tempPath), PathFromUtf8(m_target), ec);
  if (ec) {
    Discard();
    return false;
  }
  m_tempPath.clear();
  return true;
}

void AtomicFileWriter::Discard() {
  m_stream.Close();
  if (!m_tempPath.empty()) {
    std::error_code ec;
    std::filesystem::remove(PathFromUtf8(m_tempPath), ec);
    m_tempPath.clear();
  }
}
