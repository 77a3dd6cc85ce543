// Generates the benchmark corpus: photo-like plasma images with noise and
// hard edges (never flat colour), deterministic for their names.
//
//   qv-bench-corpus OUT_DIR
//
// OUT_DIR/jpeg-4000/  100 JPEG 4000 x 3000 (quality 92)
// OUT_DIR/tiff-3000/   20 TIFF 3000 x 2000 (LZW)
// OUT_DIR/gif-anim/    10 animated GIF, 40 frames 480 x 360
// OUT_DIR/jpeg-640/  2000 JPEG 640 x 480 (quality 92)
// OUT_DIR/png-6mp/    300 PNG 3000 x 2000 (a folder of photographs saved as PNG)
// Files that already exist are kept, so a second run costs nothing.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "codecs/cx_image_gif.h"
#include "image/cx_image.h"
#include "test_images.h"

namespace fs = std::filesystem;

namespace {

// Runs job(i) for i in [0, count) on every core.
void ParallelFor(int count, const std::function<void(int)>& job) {
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  const unsigned n = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned t = 0; t < n; ++t)
    pool.emplace_back([&] {
      for (int i = next++; i < count; i = next++) job(i);
    });
  for (auto& t : pool) t.join();
}

bool SaveStill(const fs::path& path, uint32_t w, uint32_t h, uint32_t seed, uint32_t type) {
  if (fs::exists(path)) return true;
  CxImage img = MakePlasma(w, h, seed);
  img.SetJpegQuality(92);
  return img.Save(path.string(), type);
}

// An animation: a plasma background with a disc moving across it.
bool SaveAnimation(const fs::path& path, uint32_t seed) {
  if (fs::exists(path)) return true;
  const CxImage background = MakePlasma(480, 360, seed);
  std::vector<CxImage> frames(40, background);
  std::vector<CxImage*> table;
  for (int f = 0; f < 40; ++f) {
    CxImage& img = frames[f];
    const double cx = 40 + f * 10.0, cy = 180 + 100 * std::sin(f / 6.0);
    for (uint32_t y = 0; y < 360; ++y) {
      uint8_t* row = img.ScanLine(y);
      for (uint32_t x = 0; x < 480; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 900) {
          row[3 * x] = 40;
          row[3 * x + 1] = static_cast<uint8_t>(f * 6);
          row[3 * x + 2] = 230;
        }
    }
    img.SetFrameDelay(8);
    table.push_back(&img);
  }
  CxImageGIF gif;
  gif.SetLoops(0);
  CxIOFile out;
  if (!out.Open(path.string(), "wb")) return false;
  return gif.Encode(out, table.data(), static_cast<int>(table.size()), false) && out.Close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv-bench-corpus OUT_DIR\n");
    return 2;
  }
  const fs::path root = argv[1];
  struct Set {
    const char* folder;
    int count;
    uint32_t w, h, type;
    const char* ext;
  };
  const Set sets[] = {{"jpeg-4000", 100, 4000, 3000, kFormatJpeg, "jpg"},
                      {"tiff-3000", 20, 3000, 2000, kFormatTiff, "tif"},
                      {"jpeg-640", 2000, 640, 480, kFormatJpeg, "jpg"},
                      {"png-6mp", 300, 3000, 2000, kFormatPng, "png"}};
  std::atomic<int> failures{0};
  for (const Set& s : sets) {
    fs::create_directories(root / s.folder);
    ParallelFor(s.count, [&](int i) {
      char name[32];
      std::snprintf(name, sizeof name, "img%04d.%s", i, s.ext);
      if (!SaveStill(root / s.folder / name, s.w, s.h, 1000u * s.w + static_cast<uint32_t>(i),
                     s.type))
        ++failures;
    });
  }
  fs::create_directories(root / "gif-anim");
  ParallelFor(10, [&](int i) {
    char name[32];
    std::snprintf(name, sizeof name, "anim%02d.gif", i);
    if (!SaveAnimation(root / "gif-anim" / name, 7000u + static_cast<uint32_t>(i))) ++failures;
  });
  if (failures) std::fprintf(stderr, "%d files could not be written\n", failures.load());
  return failures ? 1 : 0;
}
