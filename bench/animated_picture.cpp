// Measures the animated picture control: how long a load takes for
// animations of many small frames, of larger frames and of hostile shapes
// (frames beyond the cap, frames beyond the pixel budget), the memory a
// loaded animation holds, and how long StopAnimation takes during a 60 s frame delay.
//
//   qv-bench-animation [ROUNDS]
//
// The animations are generated in memory. Runs on the offscreen platform
// unless another is set.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include "animated_picture.h"
#include "gif_builder.h"
#include "picture_frames.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Animation {
  std::string name;
  Bytes bytes;
};

Bytes Frames(int count, uint16_t side, uint16_t delay = 10) {
  GifBuilder gif(side, side);
  for (int i = 0; i < count; ++i)
    gif.Control(delay, 1).Fill(0, 0, side, side, static_cast<uint8_t>(i & 3));
  return gif.Trailer().Bytes();
}

// Frames that declare 20 000 x 20 000 pixels and carry almost no data.
Bytes HugeFrames(int count) {
  GifBuilder gif(64, 64);
  for (int i = 0; i < count; ++i)
    gif.Control(10, 0).Raw({0x2C, 0, 0, 0, 0, 0x20, 0x4E, 0x20, 0x4E, 0, 8, 2, 0, 1, 0});
  return gif.Trailer().Bytes();
}

// Resident memory now (Linux).
double ResidentMiB() {
  long pages = 0;
  long resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  const Animation animations[] = {
      {"10 000 frames of 16 x 16", Frames(10000, 16)},
      {"300 frames of 480 x 480", Frames(300, 480)},
      {"120 000 frames of 1 x 1 (capped)", Frames(120000, 1)},
      {"1 000 frames of 20 000 x 20 000 declared", HugeFrames(1000)},
  };
  std::printf("at most %d frames an animation; %d rounds, median\n", kMaxAnimationFrames, rounds);
  for (const Animation& a : animations) {
    std::vector<double> times;
    int frames = 0;
    bool loaded = false;
    double held = 0;
    for (int round = 0; round < rounds; ++round) {
      CAnimatedPicture control;
      malloc_trim(0);  // what earlier rounds freed goes back, so it is not counted
      const double before = ResidentMiB();
      QElapsedTimer clock;
      clock.start();
      loaded = control.LoadFromMemory(a.bytes.data(), a.bytes.size());
      times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
      held = std::max(held, ResidentMiB() - before);
      frames = control.FrameCount();
    }
    std::printf("%-42s %8.1f KiB file: %s, %6d frames, load %8.2f ms, holding %.0f MiB\n",
                a.name.c_str(), static_cast<double>(a.bytes.size()) / 1024.0,
                loaded ? "loaded" : "refused", frames, Median(times), held);
  }

  const Bytes slow = Frames(2, 16, 6000);
  std::vector<double> stops;
  for (int round = 0; round < rounds; ++round) {
    CAnimatedPicture control;
    control.LoadFromMemory(slow.data(), slow.size());
    control.StartDisplay();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 20) app.processEvents();  // the thread is in its delay
    QElapsedTimer clock;
    clock.start();
    control.StopAnimation();
    stops.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  std::printf("StopAnimation during a 60 s frame delay: %.3f ms\n", Median(stops));
  return 0;
}
