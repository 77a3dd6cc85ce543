// Measures the viewer: a 12-megapixel JPEG shown fitted from a cold
// ShowImage and when it was preloaded, the same in the settings preview
// (turned, resized and stamped), a zoom step of a decoded picture, and
// the memory held at the fifth zoom step of a 100-megapixel picture.
//
//   qv-bench-viewer [ROUNDS]
//
// The pictures are generated into a temporary folder. Runs on the offscreen
// platform unless another is set (under Xvfb the screen is the display's);
// the figures are printed, each with the goal it is held against.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include "image/cx_image.h"
#include "image_viewer_dialog.h"
#include "settings_store.h"
#include "settings_table.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// Resident memory of this process in bytes.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// A smooth picture with fine detail, cheap to make at any size.
CxImage Waves(uint32_t width, uint32_t height) {
  CxImage image;
  if (!image.Create(width, height, 24)) return image;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = image.ScanLine(y);
    for (uint32_t x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>((x * 7 + y * 3) >> 4);
      row[3 * x + 1] = static_cast<uint8_t>((x ^ y) & 0xFF);
      row[3 * x + 2] = static_cast<uint8_t>((x * y) >> 9);
    }
  }
  return image;
}

class Bench {
 public:
  Bench() : m_store(QString::fromStdString(m_dir.File("settings.ini"))) {}

  std::vector<std::string> Copies(const CxImage& image, const std::string& stem, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      paths.push_back(m_dir.File(stem + std::to_string(i) + ".jpg"));
      if (!image.Save(paths.back(), kFormatJpeg))
        std::fprintf(stderr, "cannot write %s\n", paths.back().c_str());
    }
    return paths;
  }

  // A viewer on the list, in the size mode, shown at its first picture; in
  // preview with the options when any step is on.
  std::unique_ptr<CImageViewerDialog> Open(std::vector<std::string>& paths, bool fitted,
                                           const ConversionOptions& preview = {}) {
    settings::Write(m_store, settings::kViewFullSize, fitted ? 0 : 1);
    auto viewer = std::make_unique<CImageViewerDialog>(m_store);
    viewer->SetPathList(&paths);
    viewer->SetPreview(preview.ChangesPixels());
    viewer->SetOptions(preview);
    viewer->show();
    // Paints reach the window once the window system has shown it.
    QElapsedTimer waited;
    waited.start();
    while (!(viewer->windowHandle() && viewer->windowHandle()->isExposed()) &&
           waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    viewer->repaint();
    return viewer;
  }

 private:
  TempDir m_dir;
  SettingsStore m_store;
};

double Milliseconds(const QElapsedTimer& clock) {
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void Report(const char* what, const std::vector<double>& ms, double goal) {
  std::printf("%-48s median %7.1f ms  worst %7.1f ms  (goal <= %.0f ms)\n", what, Median(ms),
              *std::max_element(ms.begin(), ms.end()), goal);
}

// Showing a picture cold and once preloaded, each round on pictures of
// their own.
void ReportShows(CImageViewerDialog& viewer, int rounds, const std::string& what) {
  std::vector<double> cold, preloaded;
  for (int round = 0; round < rounds; ++round) {
    // Two pictures on from the last one shown: neither it nor its
    // neighbours were preloaded.
    const int index = 3 * round + 2;
    QElapsedTimer clock;
    clock.start();
    viewer.ShowImage(index);
    viewer.repaint();
    cold.push_back(Milliseconds(clock));

    viewer.Preloader().WaitUntilIdle();
    clock.restart();
    viewer.ShowNext();
    viewer.repaint();
    preloaded.push_back(Milliseconds(clock));
  }
  Report((what + ", cold ShowImage").c_str(), cold, 150);
  Report((what + ", preloaded").c_str(), preloaded, 30);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Bench bench;

  // 12-megapixel photos, one file per round so that each cold show decodes.
  std::vector<std::string> photos = bench.Copies(MakePlasma(4000, 3000), "photo", 3 * rounds + 2);
  {
    auto viewer = bench.Open(photos, true);
    std::printf("screen %d x %d device pixels; %d rounds\n", viewer->Screen().width,
                viewer->Screen().height, rounds);
    ReportShows(*viewer, rounds, "12 MP JPEG fitted");
  }
  {
    // The settings preview: turned, resized within 1024 x 768 and stamped,
    // decoded shrunk as a run decodes it.
    LogFont font;
    font.lfHeight = -24;
    ConversionOptions options;
    options.SetRotate(true);
    options.nRotateType = RotateType::Right90;
    options.SetResize(true);
    options.nWidth = 1024;
    options.nHeight = 768;
    options.SetStamp(true);
    options.szStampText = "Quorvane";
    options.pStampFont = &font;
    ReportShows(*bench.Open(photos, true, options), rounds, "12 MP JPEG previewed");
  }
  {
    auto viewer = bench.Open(photos, false);  // actual size: decoded whole
    std::vector<double> steps;
    for (int round = 0; round < rounds; ++round) {
      for (int step = 0; step < 5; ++step) {
        QElapsedTimer clock;
        clock.start();
        viewer->ZoomIn();
        viewer->repaint();
        steps.push_back(Milliseconds(clock));
      }
      viewer->ShowActualSize();
    }
    Report("zoom step of a decoded 12 MP picture", steps, 20);
  }
  photos.clear();

  // Memory: a 100-megapixel picture alone in its list, zoomed five times.
  std::vector<std::string> large = bench.Copies(Waves(10000, 10000), "large", 1);
  const double before = ResidentBytes();
  {
    auto viewer = bench.Open(large, false);
    const double decoded = static_cast<double>(viewer->Picture()->Bytes());
    for (int step = 0; step < 5; ++step) {
      viewer->ZoomIn();
      viewer->repaint();
    }
    viewer->ScrollStep(ScrollDirection::Right);
    viewer->repaint();
    const double held = ResidentBytes() - before;
    std::printf(
        "100 MP picture at the fifth zoom step (%.0f%%): decoded picture %.0f MiB, process grew "
        "%.0f MiB, beyond the picture %.1f MiB (goal <= 64 MiB); scaled copy %.1f MiB, "
        "cache %.0f MiB\n",
        viewer->Zoom() * 100.0, decoded / kMiB, held / kMiB, (held - decoded) / kMiB,
        static_cast<double>(viewer->Painter().HeldBytes()) / kMiB,
        static_cast<double>(viewer->Preloader().CachedBytes()) / kMiB);
  }
  return 0;
}
