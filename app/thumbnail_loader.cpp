#include "thumbnail_loader.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>

#include <QThread>

#include "paths.h"

struct ThumbnailLoader::Run {
  uint64_t generation = 0;
  std::string folder;
  std::vector<std::string> names;
  ThumbnailRequest request;
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::atomic<int> workersLeft{0};

  std::mutex mutex;  // guards inbox and drainPosted
  std::vector<LoadedThumbnail> inbox;
  bool drainPosted = false;
};

namespace {

// Decoding large photos is the slow part: every core takes files. The UI
// thread only turns finished cells into icons, a batch at a time.
int WorkersPerRun() { return std::max(1, QThread::idealThreadCount()); }

// Thumbnails the UI thread takes in one event: a few milliseconds of work.
constexpr size_t kMaxBatch = 32;

}  // namespace

ThumbnailLoader::ThumbnailLoader(QObject* parent) : QObject(parent) {
  // Room for a stopped run's workers to finish their files while the next
  // run's workers start.
  m_pool.setMaxThreadCount(2 * WorkersPerRun());
}

ThumbnailLoader::~ThumbnailLoader() {
  Stop();
  m_pool.clear();
  m_pool.waitForDone();
}

void ThumbnailLoader::Start(const std::string& folder, std::vector<std::string> names,
                            const ThumbnailRequest& request) {
  Stop();
  auto run = std::make_shared<Run>();
  run->generation = ++m_generation;
  run->folder = folder;
  run->names = std::move(names);
  run->request = request;
  if (run->names.empty()) return;
  m_current = run;
  const int workers = std::min<int>(WorkersPerRun(), static_cast<int>(run->names.size()));
  run->workersLeft = workers;
  for (int i = 0; i < workers; ++i) m_pool.start([this, run] { Work(run); });
}

void ThumbnailLoader::Stop() {
  if (!m_current) return;
  m_current->stop = true;
  m_current.reset();
  ++m_generation;  // drains already posted for the run find it stale
}

void ThumbnailLoader::Work(const std::shared_ptr<Run>& run) {
  while (!run->stop) {
    const size_t i = run->next++;
    if (i >= run->names.size()) break;
    LoadedThumbnail loaded;
    loaded.index = static_cast<int>(i);
    loaded.thumbnail = MakeThumbnail(paths::Join(run->folder, run->names[i]), run->request);
    if (run->stop) break;  // nobody wants it any more
    Deliver(run, std::move(loaded));
  }
  if (--run->workersLeft == 0 && !run->stop) {
    // The UI thread learns of the end from a drain that finds no worker left.
    std::lock_guard lock(run->mutex);
    if (!run->drainPosted) {
      run->drainPosted = true;
      QMetaObject::invokeMethod(
          this, [this, run] { Drain(run); }, Qt::QueuedConnection);
    }
  }
}

void ThumbnailLoader::Deliver(const std::shared_ptr<Run>& run, LoadedThumbnail loaded) {
  std::lock_guard lock(run->mutex);
  run->inbox.push_back(std::move(loaded));
  if (run->drainPosted) return;
  run->drainPosted = true;
  QMetaObject::invokeMethod(
      this, [this, run] { Drain(run); }, Qt::QueuedConnection);
}

void ThumbnailLoader::Drain(const std::shared_ptr<Run>& run) {
  if (run->generation != m_generation) return;
  std::vector<LoadedThumbnail> batch;
  bool more = false;
  {
    std::lock_guard lock(run->mutex);
    const auto taken = static_cast<std::ptrdiff_t>(std::min(run->inbox.size(), kMaxBatch));
    batch.assign(std::make_move_iterator(run->inbox.begin()),
                 std::make_move_iterator(run->inbox.begin() + taken));
    run->inbox.erase(run->inbox.begin(), run->inbox.begin() + taken);
    more = !run->inbox.empty();
    run->drainPosted = more;
  }
  // The rest waits for the next turn of the event loop, so input and
  // painting come between the batches.
  if (more)
    QMetaObject::invokeMethod(
        this, [this, run] { Drain(run); }, Qt::QueuedConnection);
  if (!batch.empty()) emit thumbnailsReady(batch);
  if (more) return;
  // The signal's receivers may have stopped or restarted the loader.
  if (run->generation == m_generation && run->workersLeft == 0) {
    {
      // A thumbnail delivered since the swap has posted its own drain.
      std::lock_guard lock(run->mutex);
      if (!run->inbox.empty()) return;
    }
    m_current.reset();
  }
}
