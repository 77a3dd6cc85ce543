#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "conversion_options.h"
#include "file_conversion.h"
#include "source_file.h"
#include "source_stamp.h"

// Runs PrepareFile for the sources of one run ahead of the worker's ordered
// stage, on threads of its own, in source order, at most two files per
// thread beyond the last one taken (so memory in flight stays bounded).
//
// Threads: the pool's threads only run PrepareFile on the pool's own copies of
// the options and sources; the one thread that owns the pool calls Take.
// Shared state (next index to start, count taken, the result slots, quit) is
// guarded by m_mutex alone.
class PreparePool {
 public:
  // outputFolders: the folder of each source's output, where its temporary
  // goes. threads <= 1: no threads; Take prepares on the calling thread.
  PreparePool(std::vector<SourceFile> sources, std::vector<std::string> outputFolders,
              ConversionOptions options, unsigned threads);
  // Starts no further file, waits for those in progress and drops every result.
  ~PreparePool();
  PreparePool(const PreparePool&) = delete;
  PreparePool& operator=(const PreparePool&) = delete;

  // The prepared file of source index, made from the source as it is now: a
  // result prepared before the source changed (replaced by an earlier output
  // of the run, or created since) is prepared again. Every index is taken
  // once, in increasing order.
  PreparedFile Take(size_t index);
  // Drops the result of source index instead, in the same order.
  void Skip(size_t index);

 private:
  struct Prepared {
    SourceStamp stamp;  // the source's, just before it was read
    PreparedFile file;
  };

  Prepared Prepare(size_t index) const;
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

  std::vector<std::thread> m_threads;  // last: started once the rest is set up
};
