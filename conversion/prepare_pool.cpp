/*
 * Worker threads claim source indices in order, stamp and prepare each file, and leave the result
 * in a ring of slots that the owner empties in the same order. Take compares the stored stamp with
 * a fresh one and prepares the file again when they differ. The mutex is released while a file is
 * being prepared, so preparations overlap.
 */
#include "prepare_pool.h"

#include <algorithm>
#include <cassert>

namespace {

constexpr size_t kFilesPerThread = 2;

}  // namespace

PreparePool::PreparePool(std::vector<SourceFile> sources, std::vector<std::string> outputFolders,
                         ConversionOptions options, uint64_t budgetBytes, unsigned threads)
    : m_sources(std::move(sources)),
      m_outputFolders(std::move(outputFolders)),
      m_options(std::move(options)),
      m_window(kFilesPerThread * std::max(1u, threads)),
      m_admission(budgetBytes) {
  const size_t count = std::min<size_t>(threads, m_sources.size());
  if (threads <= 1 || count <= 1) return;
  // With 4 threads the window is 8, so index 11 uses slot 3. Work starts only indices below
  // m_taken + m_window, so two pending results never share a slot.
  m_slots.resize(m_window);
  m_threads.reserve(count);
  for (size_t i = 0; i < count; ++i) m_threads.emplace_back([this] { Work(); });
}

PreparePool::~PreparePool() {
  {
    // Set under the lock, so that a worker between testing its condition and going to sleep cannot
    // miss the wake-up.
    std::lock_guard lock(m_mutex);
    m_quit = true;
  }
  m_room.notify_all();
  m_admission.Quit();
  for (std::thread& t : m_threads) t.join();
}

PreparePool::Taken PreparePool::PlanAndPrepare(size_t index, bool outOfTurn) {
  const SourceFile& source = m_sources[index];
  const PreparationPlan plan = PlanPreparation(source, m_options);
  Taken taken;
  taken.plannedBytes = plan.bytes;
  const bool admitted =
      outOfTurn ? m_admission.AdmitOutOfTurn(plan.bytes) : m_admission.Admit(index, plan.bytes);
  if (!admitted) return taken;  // the pool is ending
  taken.file = PrepareFile(source, m_options, m_outputFolders[index], plan);
  m_admission.Release(plan.bytes);
  return taken;
}

void PreparePool::Work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_room.wait(lock, [this] {
      return m_quit || m_next >= m_sources.size() || m_next < m_taken + m_window;
    });
    if (m_quit || m_next >= m_sources.size()) return;
    const size_t index = m_next++;
    lock.unlock();
    Prepared prepared;
    // Stamped before the read, so that a change made during preparation also shows as a difference
    // in Take.
    prepared.stamp = StampSource(m_sources[index].path);
    prepared.taken = PlanAndPrepare(index, false);
    lock.lock();
    m_slots[index % m_window] = std::move(prepared);
    m_ready.notify_one();
  }
}

PreparePool::Prepared PreparePool::Collect(size_t index) {
  Prepared prepared;
  {
    std::unique_lock lock(m_mutex);
    assert(index == m_taken);
    // The vector keeps its size after construction, so this reference stays good while the wait
    // gives up the lock.
    std::optional<Prepared>& slot = m_slots[index % m_window];
    m_ready.wait(lock, [&slot] { return slot.has_value(); });
    prepared = std::move(*slot);
    slot.reset();
    ++m_taken;
  }
  m_room.notify_one();
  return prepared;
}

PreparePool::Taken PreparePool::Take(size_t index) {
  if (m_threads.empty()) return PlanAndPrepare(index, true);
  Prepared prepared = Collect(index);
  if (prepared.stamp == StampSource(m_sources[index].path)) return std::move(prepared.taken);
  prepared.taken = Taken{};  // its temporary goes before the file is prepared again
  return PlanAndPrepare(index, true);
}

void PreparePool::Skip(size_t index) {
  // A skipped file is still waited for: its slot must be emptied and m_taken advanced before later
  // indices can start.
  if (!m_threads.empty()) Collect(index);
}
