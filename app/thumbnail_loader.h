#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QThreadPool>

#include "thumbnail_image.h"

struct LoadedThumbnail {
  int index = 0;  // position of the name in the run's list
  Thumbnail thumbnail;
};

// Makes the thumbnails of one folder's files on worker threads, one per
// core, taking the files in name order, and hands them to the UI thread in
// batches.
//
// Each Start begins a run with a new generation number. Workers share only
// the run: its read-only folder, names and request (the cache it names is
// immutable and shared by all runs), an atomic next-index counter, an
// atomic stop flag and an inbox of finished thumbnails guarded by the run's
// one mutex. A worker that fills an empty inbox posts one queued drain to the
// loader, so the UI thread takes many thumbnails per event (a few dozen at
// most; a drain that leaves some posts the next). A drain of any
// generation but the current one is dropped: after Stop or a new Start, no
// thumbnail of the old run is ever reported.
//
// Workers never wait for the UI thread, so Stop returns at once; a worker in
// the middle of a file finishes that file and then ends, its result dropped.
// The destructor waits for those files, so no worker outlives the loader.
// The loader object itself is used on the UI thread only.
class ThumbnailLoader : public QObject {
  Q_OBJECT

 public:
  explicit ThumbnailLoader(QObject* parent = nullptr);
  ~ThumbnailLoader() override;

  // Stops any run and starts one over the files folder/name (none to make
  // for an empty list). The request's cache must outlive the loader.
  void Start(const std::string& folder, std::vector<std::string> names,
             const ThumbnailRequest& request = {});
  // Ends the current run; returns at once.
  void Stop();
  // A run has been started and has neither finished nor been stopped.
  bool IsRunning() const { return m_current != nullptr; }

 signals:
  // Thumbnails of the current run, in the order they were made.
  void thumbnailsReady(const std::vector<LoadedThumbnail>& batch);

 private:
  struct Run;
  void Work(const std::shared_ptr<Run>& run);
  void Deliver(const std::shared_ptr<Run>& run, LoadedThumbnail loaded);
  void Drain(const std::shared_ptr<Run>& run);

  uint64_t m_generation = 0;
  std::shared_ptr<Run> m_current;
  // Last member: destroyed first, waiting for the workers' current files.
  QThreadPool m_pool;
};
