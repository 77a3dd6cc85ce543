#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "conversion_options.h"
#include "file_conversion.h"
#include "memory_admission.h"
#include "preparation_plan.h"
#include "source_file.h"
#include "source_stamp.h"

// Runs PrepareFile for the sources of one run ahead of the worker's ordered
// stage, on threads of its own, in source order, at most two files per
// thread beyond the last one taken (their outputs wait in temporaries on
// disk, not in memory).
//
// Memory: each file is planned first (PlanPreparation) and admitted against
// the budget in source order (m_admission, memory_admission.h); its planned
// bytes count until its preparation ends. A file prepared again at its turn
// is admitted out of turn.
//
// Threads: the pool's threads only plan and run PrepareFile on the pool's
// own copies of the options, sources and folders; the one thread that owns
// the pool calls Take and Skip. Shared state (next index to start, count
// taken, the result slots, quit) is guarded by m_mutex alone; the budget's
// state by m_admission's own lock.
class PreparePool {
 public:
  // outputFolders: the folder of each source's output, where its temporary
  // goes. budgetBytes: the memory budget (at least 1). threads <= 1: no
  // threads; Take prepares on the calling thread.
  PreparePool(std::vector<SourceFile> sources, std::vector<std::string> outputFolders,
              ConversionOptions options, uint64_t budgetBytes, unsigned threads);
  // Starts no further file, waits for those in progress and drops every result.
  ~PreparePool();
  PreparePool(const PreparePool&) = delete;
  PreparePool& operator=(const PreparePool&) = delete;

  struct Taken {
    PreparedFile file;
    uint64_t plannedBytes = 0;  // what its preparation was admitted with
  };

  // The prepared file of source index, made from the source as it is now: a
  // result prepared before the source changed (replaced by an earlier output
  // of the run, or created since) is prepared again. Every index is taken
  // once, in increasing order.
  Taken Take(size_t index);
  // Drops the result of source index instead, in the same order.
  void Skip(size_t index);

 private:
  struct Prepared {
    SourceStamp stamp;  // the source's, just before it was read
    Taken taken;
  };

  // Plans, waits for admission (in source order unless outOfTurn), prepares
  // and gives the bytes back.
  Taken PlanAndPrepare(size_t index, bool outOfTurn);
  void Work();
  // Waits for the result of index and frees its slot.
  Prepared Collect(size_t index);

  const std::vector<SourceFile> m_sources;
  const std::vector<std::string> m_outputFolders;
  const ConversionOptions m_options;
  const size_t m_window;  // results a thread may start ahead of Take

  std::mutex m_mutex;
  std::condition_variable m_room;   // a slot came free, or quit
  std::condition_variable m_ready;  // a result came in
  size_t m_next = 0;                // the next index to start
  size_t m_taken = 0;               // indices taken so far
  bool m_quit = false;
  std::vector<std::optional<Prepared>> m_slots;  // index % m_window
  MemoryAdmission m_admission;

  std::vector<std::thread> m_threads;  // last: started once the rest is set up
};
