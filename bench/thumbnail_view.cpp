// Measures how long the thumbnail view takes to show a folder: the listing
// with its placeholders, then every thumbnail, and the longest time the UI
// thread was kept from its events meanwhile (a 10 ms timer's worst gap).
//
//   qv-bench-thumbnails FOLDER [ROUNDS]
//
// FOLDER is e.g. the corpus's jpeg-640 (2000 JPEG 640 x 480, made by
// qv-bench-corpus). Runs on the offscreen platform unless another is set.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "folder_thumbnails.h"
#include "thumbnail_list_ctrl.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: qv-bench-thumbnails FOLDER [ROUNDS]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 3;

  CThumbnailListCtrl view;
  view.resize(760, 560);
  view.show();
  FolderThumbnails thumbnails(view);

  QElapsedTimer sinceTick;
  qint64 worstGap = 0;
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout,
                   [&] { worstGap = std::max(worstGap, sinceTick.restart()); });
  heartbeat.start(10);

  for (int round = 1; round <= rounds; ++round) {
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
        "round %d: %zu files, listed with placeholders in %lld ms, all thumbnails in %lld ms "
        "(%.0f files/s), longest UI stall %lld ms\n",
        round, thumbnails.Names().size(), static_cast<long long>(listed),
        static_cast<long long>(all),
        all > 0 ? 1000.0 * static_cast<double>(thumbnails.Names().size()) / static_cast<double>(all)
                : 0.0,
        static_cast<long long>(worstGap));
  }
  return 0;
}
