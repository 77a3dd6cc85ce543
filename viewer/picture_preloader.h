#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "viewer_picture.h"

// Decodes the pictures the viewer will probably show next on a thread of its
// own, so that moving on shows them without waiting, and keeps them with the
// picture shown in a cache of bounded size.
//
// Threads and ownership: the viewer (UI thread) owns the preloader and alone
// calls its public functions. One worker thread decodes with the pure
// DecodeViewerPictureWithin (a path in, a picture out) and touches nothing
// of the viewer. The two share only the members under m_mutex: the queue of
// paths to decode and their request, the cache, the path being decoded and
// the quit flag; m_changed wakes the worker for new work and the UI thread
// when a decode it waits for has ended. Pictures are immutable once made and
// shared by std::shared_ptr, so the viewer may keep showing one the cache
// has dropped. The destructor stops the worker and waits for the decode in
// progress.
//
// Budget: the cached pictures' pixels together stay within the budget. The
// picture shown is always kept, even alone over the budget; the pictures
// last asked to be preloaded come next; any other is dropped when room is
// needed, the least recently used first. A decode that would not fit is not
// started.
class PicturePreloader {
 public:
  static constexpr size_t kDefaultBudget = size_t{256} << 20;

  explicit PicturePreloader(size_t budgetBytes = kDefaultBudget);
  ~PicturePreloader();
  PicturePreloader(const PicturePreloader&) = delete;
  PicturePreloader& operator=(const PicturePreloader&) = delete;

  // The cached picture of the file as it is now (stamp) if it serves the
  // request, else null. Waits when the worker is decoding that file right
  // now; a path still queued leaves the queue, as the caller decodes it.
  std::shared_ptr<const ViewerPicture> Take(const std::string& path, const SourceStamp& now,
                                            const PictureRequest& request);

  // Forgets the file: it leaves the queue and the cache, and a decode of it
  // in progress is waited for, so that the preloader holds it open no more
  // (before the file is moved or deleted).
  void Release(const std::string& path);

  // The picture now shown: cached and kept while it is shown.
  void SetShown(std::shared_ptr<const ViewerPicture> picture);

  // Replaces what is queued: these paths, in this order, for this request.
  // Paths already cached for it (and unchanged on disk) are passed over.
  void Preload(std::vector<std::string> paths, PictureRequest request);

  // Bytes of pixels the cache holds now.
  size_t CachedBytes() const;
  // True while a decode is queued or in progress.
  bool IsBusy() const;
  // Waits until nothing is queued or in progress (tests, benchmarks).
  void WaitUntilIdle() const;

 private:
  struct Entry {
    std::shared_ptr<const ViewerPicture> picture;
    uint64_t lastUse = 0;
  };

  void Run();
  bool IsWantedLocked(const std::string& path) const;
  size_t KeptBytesLocked() const;
  // Drops unwanted pictures, least recently used first, until bytes more
  // fit; false when they cannot.
  bool MakeRoomLocked(size_t bytes);
  void StoreLocked(std::shared_ptr<const ViewerPicture> picture);
  bool HoldsLocked(const std::string& path, const SourceStamp& stamp,
                   const PictureRequest& request) const;

  const size_t m_budget;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::deque<std::string> m_queue;
  std::vector<std::string> m_wanted;  // the last Preload's paths
  PictureRequest m_request;
  std::map<std::string, Entry> m_cache;
  std::string m_shownPath;
  std::string m_decoding;  // the path in progress; empty when idle
  uint64_t m_clock = 0;
  bool m_quit = false;
  std::thread m_worker;  // last: starts once everything above exists
};
