#include "metadata/exiv2_session.h"

#include <exiv2/exiv2.hpp>

#include <atomic>

namespace {

std::atomic<long> g_complaints{0};

// Only errors: exiv2 warns of much that real cameras write (unknown types,
// odd next pointers) without any harm to the data; it reports as errors
// what it could not read at all, such as offsets past the end.
void CountComplaint(int level, const char*) {
  if (level >= Exiv2::LogMsg::error) g_complaints.fetch_add(1, std::memory_order_relaxed);
}

// Namespace registration by anyone else in the process (it may nest).
void LockXmpToolkit(void* data, bool lock) {
  auto* mutex = static_cast<std::recursive_mutex*>(data);
  if (lock)
    mutex->lock();
  else
    mutex->unlock();
}

}  // namespace

std::mutex& Exiv2Lock() {
  static std::mutex lock;
  return lock;
}

void InitialiseExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
    Exiv2::LogMsg::setHandler(CountComplaint);
    static std::recursive_mutex xmpLock;
    Exiv2::XmpParser::initialize(LockXmpToolkit, &xmpLock);
  });
}

long Exiv2Complaints() { return g_complaints.load(std::memory_order_relaxed); }
