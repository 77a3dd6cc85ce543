// Measures how long the thumbnail view takes to show a folder: the listing
// with its placeholders, then every thumbnail, the CPU time it took and the
// longest time the UI thread was kept from its events meanwhile (a 10 ms
// timer's worst gap). The first round makes every thumbnail from its file
// (the desktop's thumbnail cache starts empty: a folder of its own); the
// later rounds find those worth storing in the cache.
//
//   qv-bench-thumbnails FOLDER [ROUNDS]
//
// FOLDER is e.g. one the corpus generator qv-bench-corpus makes: jpeg-640
// (2000 JPEG 640 x 480; goal: at most 1 s) or png-6mp (300 PNG of 6
// megapixels; goals on 15 cores: at most 1.5 s cold, 0.3 s from the cache).
// On a machine busy with other work, the CPU time tells what idle cores
// would take: CPU seconds / cores. Runs on the offscreen platform unless
// another is set.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "folder_thumbnails.h"
#include "thumbnail_list_ctrl.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: qv-bench-thumbnails FOLDER [ROUNDS]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 3;
  const QTemporaryDir cacheHome;
  if (!cacheHome.isValid()) return 1;

  CThumbnailListCtrl view;
  view.resize(760, 560);
  view.show();
  FolderThumbnails thumbnails(view, ThumbnailCache(cacheHome.path()));

  QElapsedTimer sinceTick;
  qint64 worstGap = 0;
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout,
                   [&] { worstGap = std::max(worstGap, sinceTick.restart()); });
  heartbeat.start(10);

  std::printf("%d cores\n", QThread::idealThreadCount());
  for (int round = 1; round <= rounds; ++round) {
    const double cpuBefore = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    thumbnails.ScanFolder(folder);
    const qint64 listed = clock.elapsed();
    sinceTick.start();
    worstGap = 0;
    while (thumbnails.IsLoaderRunning()) app.processEvents(QEventLoop::WaitForMoreEvents);
    app.processEvents();  // the last repaint
    const qint64 all = clock.elapsed();
    std::printf(
        "round %d (%s): %zu files, listed with placeholders in %lld ms, all thumbnails in %lld ms "
        "(%.0f files/s), %.2f CPU s, longest UI stall %lld ms\n",
        round, round == 1 ? "cold" : "cache", thumbnails.Names().size(),
        static_cast<long long>(listed), static_cast<long long>(all),
        all > 0 ? 1000.0 * static_cast<double>(thumbnails.Names().size()) / static_cast<double>(all)
                : 0.0,
        CpuSeconds() - cpuBefore, static_cast<long long>(worstGap));
  }
  return 0;
}
