/*
 * Runs one worker loop that takes paths off a queue, decodes them and caches the results, while
 * the UI thread steers it. Preload fills the queue, Take collects a finished picture, and SetShown
 * marks the one on screen and caches it. All state is read and written under one mutex, which the
 * worker lets go of while it reads files. Functions ending in Locked expect the caller to hold
 * that mutex.
 */
#include "picture_preloader.h"

#include <algorithm>

PicturePreloader::PicturePreloader(size_t budgetBytes)
    : m_budget(budgetBytes), m_worker([this] { Run(); }) {}

PicturePreloader::~PicturePreloader() {
  {
    // Setting the flag under the lock means the worker cannot test its wait condition just before
    // the change and then sleep through the notification.
    const std::lock_guard lock(m_mutex);
    m_quit = true;
    m_queue.clear();
  }
  m_changed.notify_all();
  m_worker.join();
}

std::shared_ptr<const ViewerPicture> PicturePreloader::Take(const std::string& path,
                                                            const SourceStamp& now,
                                                            const PictureRequest& request) {
  std::unique_lock lock(m_mutex);
  std::erase(m_queue, path);
  // The path has left the queue already, so the worker cannot pick it up again while this wait
  // gives up the lock.
  m_changed.wait(lock, [&] { return m_decoding != path; });
  const auto it = m_cache.find(path);
  if (it == m_cache.end()) return nullptr;
  const ViewerPicture& picture = *it->second.picture;
  if (picture.stamp != now || !Satisfies(picture, request)) return nullptr;
  it->second.lastUse = ++m_clock;
  return it->second.picture;
}

void PicturePreloader::Release(const std::string& path) {
  std::unique_lock lock(m_mutex);
  std::erase(m_queue, path);
  std::erase(m_wanted, path);
  m_changed.wait(lock, [&] { return m_decoding != path; });
  m_cache.erase(path);
}

void PicturePreloader::SetShown(std::shared_ptr<const ViewerPicture> picture) {
  const std::lock_guard lock(m_mutex);
  m_shownPath = picture ? picture->path : std::string();
  if (picture && picture->kind != ViewerPicture::Kind::Missing) {
    // The result is ignored on purpose: the picture on screen is stored even when it does not fit.
    // m_shownPath is set first so that making room spares this path.
    MakeRoomLocked(picture->Bytes());
    StoreLocked(std::move(picture));
  }
}

void PicturePreloader::Preload(std::vector<std::string> paths, PictureRequest request) {
  {
    const std::lock_guard lock(m_mutex);
    // Outlives the queue: a path stays protected from being dropped after its decode has ended.
    m_wanted = paths;
    m_request = std::move(request);
    m_queue.assign(paths.begin(), paths.end());
  }
  m_changed.notify_all();
}

size_t PicturePreloader::CachedBytes() const {
  const std::lock_guard lock(m_mutex);
  size_t bytes = 0;
  for (const auto& [path, entry] : m_cache) bytes += entry.picture->Bytes();
  return bytes;
}

bool PicturePreloader::IsBusy() const {
  const std::lock_guard lock(m_mutex);
  return !m_queue.empty() || !m_decoding.empty();
}

void PicturePreloader::WaitUntilIdle() const {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_queue.empty() && m_decoding.empty(); });
}

void PicturePreloader::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_quit || !m_queue.empty(); });
    if (m_quit) return;
    // In progress from leaving the queue until stored or passed over.
    const std::string path = m_queue.front();
    m_queue.pop_front();
    m_decoding = path;
    // Copied under the lock, since Preload may replace m_request while the decode runs unlocked.
    const PictureRequest request = m_request;
    lock.unlock();
    const SourceStamp stamp = StampSource(path);
    lock.lock();
    if (stamp.exists && !HoldsLocked(path, stamp, request)) {
      const size_t kept = KeptBytesLocked();
      // The kept pictures can exceed the budget, and an unsigned difference would wrap: with a
      // budget of 256 MB and 300 MB kept, room is 0.
      const size_t room = kept < m_budget ? m_budget - kept : 0;
      lock.unlock();
      std::optional<ViewerPicture> decoded = DecodeViewerPictureWithin(path, request, room);
      lock.lock();
      // Room is made anew because the cache and the wanted paths may have changed during the
      // decode.
      if (decoded && decoded->kind != ViewerPicture::Kind::Missing &&
          MakeRoomLocked(decoded->Bytes()))
        StoreLocked(std::make_shared<const ViewerPicture>(std::move(*decoded)));
    }
    m_decoding.clear();
    m_changed.notify_all();  // a waiting Take or WaitUntilIdle looks again
  }
}

bool PicturePreloader::IsWantedLocked(const std::string& path) const {
  return path == m_shownPath || std::find(m_wanted.begin(), m_wanted.end(), path) != m_wanted.end();
}

size_t PicturePreloader::KeptBytesLocked() const {
  size_t bytes = 0;
  for (const auto& [path, entry] : m_cache)
    if (IsWantedLocked(path)) bytes += entry.picture->Bytes();
  return bytes;
}

bool PicturePreloader::MakeRoomLocked(size_t bytes) {
  size_t held = 0;
  for (const auto& [path, entry] : m_cache) held += entry.picture->Bytes();
  // With a budget of 256 MB, 200 held and 100 asked for, pictures go until at most 156 are held.
  // When only wanted ones are left it gives up, and those dropped so far stay dropped.
  while (held + bytes > m_budget) {
    auto oldest = m_cache.end();
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
      if (!IsWantedLocked(it->first) &&
          (oldest == m_cache.end() || it->second.lastUse < oldest->second.lastUse))
        oldest = it;
    if (oldest == m_cache.end()) return false;
    held -= oldest->second.picture->Bytes();
    m_cache.erase(oldest);
  }
  return true;
}

void PicturePreloader::StoreLocked(std::shared_ptr<const ViewerPicture> picture) {
  Entry& entry = m_cache[picture->path];
  // Replaces an older decode of the same path; the key was read on the line before, as the move
  // empties the pointer.
  entry.picture = std::move(picture);
  entry.lastUse = ++m_clock;
}

bool PicturePreloader::HoldsLocked(const std::string& path, const SourceStamp& stamp,
                                   const PictureRequest& request) const {
  const auto it = m_cache.find(path);
  return it != m_cache.end() && it->second.picture->stamp == stamp &&
         Satisfies(*it->second.picture, request);
}
