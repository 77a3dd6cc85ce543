#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

// Admits work against a byte budget: a piece of work is admitted once its
// bytes fit beside those of the work admitted and not yet released, or, when
// it is larger than the whole budget, once nothing else is admitted (and
// nothing is admitted beside it). Pieces in turn are admitted in the order of
// their tickets 0, 1, 2, ..., each ticket once; pieces out of turn (work
// redone) only wait for room.
//
// Threads: any thread may call any member; the state is guarded by m_mutex.
class MemoryAdmission {
 public:
  explicit MemoryAdmission(uint64_t budgetBytes);

  uint64_t Budget() const { return m_budget; }
  // Waits for admission; false (nothing admitted) once Quit was called.
  bool Admit(size_t ticket, uint64_t bytes);
  bool AdmitOutOfTurn(uint64_t bytes);
  void Release(uint64_t bytes);
  // Wakes every waiting Admit, which then fails, as do later ones.
  void Quit();

 private:
  bool AdmitWhen(bool inTurn, size_t ticket, uint64_t bytes);

  const uint64_t m_budget;
  std::mutex m_mutex;
  std::condition_variable m_changed;  // bytes came back, a ticket was admitted, or quit
  size_t m_nextTicket = 0;
  uint64_t m_bytesInUse = 0;
  bool m_quit = false;
};
