/*
 * Takes the default budget from the physical memory the system reports, or from a fixed assumption
 * when the query fails.
 */
#include "memory_budget.h"

#include <algorithm>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Assumed when the system does not say.
constexpr uint64_t kAssumedPhysicalMemory = uint64_t{4} << 30;

uint64_t PhysicalMemory() {
#ifdef _WIN32
  MEMORYSTATUSEX status{};
  // The call fails unless the size is set beforehand.
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status)) return status.ullTotalPhys;
#else
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0)
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
#endif
  return kAssumedPhysicalMemory;
}

}  // namespace

// 2 GiB gives 512 MiB; the assumed 4 GiB gives exactly the cap.
uint64_t DefaultMemoryBudget() { return std::min(PhysicalMemory() / 4, kMaxDefaultMemoryBudget); }
