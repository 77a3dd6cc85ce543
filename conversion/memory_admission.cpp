/*
 * Both ways of admission share one wait under m_mutex, and each change of state wakes all waiters,
 * since they wait for different tickets and sizes.
 */
#include "memory_admission.h"

#include <algorithm>

MemoryAdmission::MemoryAdmission(uint64_t budgetBytes)
    : m_budget(std::max<uint64_t>(budgetBytes, 1)) {}

bool MemoryAdmission::AdmitWhen(bool inTurn, size_t ticket, uint64_t bytes) {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [&] {
    if (m_quit) return true;
    if (inTurn && ticket != m_nextTicket) return false;
    // With a budget of 100 and 60 in use, 40 more bytes enter and 41 wait.
    return m_bytesInUse == 0 || m_bytesInUse + bytes <= m_budget;
  });
  if (m_quit) return false;
  if (inTurn) ++m_nextTicket;
  m_bytesInUse += bytes;
  lock.unlock();
  m_changed.notify_all();  // the next ticket may fit beside this one
  return true;
}

bool MemoryAdmission::Admit(size_t ticket, uint64_t bytes) {
  return AdmitWhen(true, ticket, bytes);
}

bool MemoryAdmission::AdmitOutOfTurn(uint64_t bytes) { return AdmitWhen(false, 0, bytes); }

void MemoryAdmission::Release(uint64_t bytes) {
  {
    std::lock_guard lock(m_mutex);
    // Clamped, so releasing more than is in use leaves zero instead of wrapping.
    m_bytesInUse -= std::min(bytes, m_bytesInUse);
  }
  m_changed.notify_all();
}

void MemoryAdmission::Quit() {
  {
    std::lock_guard lock(m_mutex);
    m_quit = true;
  }
  m_changed.notify_all();
}
