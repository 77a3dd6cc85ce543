// Writes small valid images of every format as seed corpora for the fuzz
// targets: seeds/<format>/<n>.bin, each prefixed by the frame-selector byte
// the fuzz entry point expects.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cx_image.h"
#include "cx_image_gif.h"
#include "test_images.h"

namespace fs = std::filesystem;

namespace {

void WriteSeed(const fs::path& dir, int n, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return;
  fs::create_directories(dir);
  std::vector<uint8_t> seed{0};
  seed.insert(seed.end(), bytes.begin(), bytes.end());
  FILE* f = std::fopen((dir / (std::to_string(n) + ".bin")).string().c_str(), "wb");
  if (!f) return;
  std::fwrite(seed.data(), 1, seed.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path out = argc > 1 ? argv[1] : "seeds";
  const std::vector<CxImage> images = {MakePlasma(24, 16, 3), MakePaletteImage(17, 9, 8, 4, 8),
                                       MakePaletteImage(13, 7, 4, 5), MakePaletteImage(9, 5, 1, 6),
                                       MakeGreyImage(16, 16, 7)};
  const struct { uint32_t type; const char* name; } formats[] = {
      {kFormatBmp, "bmp"}, {kFormatGif, "gif"}, {kFormatJpeg, "jpeg"},
      {kFormatPng, "png"}, {kFormatTiff, "tiff"}, {kFormatPcx, "pcx"}};
  int n = 0;
  for (const auto& f : formats)
    for (const CxImage& img : images) {
      const std::vector<uint8_t> bytes = EncodeToBytes(img, f.type);
      WriteSeed(out / f.name, n, bytes);
      WriteSeed(out / "detect", n, bytes);
      ++n;
    }
  // An animation, so frame selection has something to select.
  CxImage a = MakePaletteImage(8, 8, 8, 1, 16), b = MakePaletteImage(6, 4, 4, 2);
  b.SetOffset(1, 2);
  a.SetFrameDelay(5);
  CxImage* frames[] = {&a, &b};
  CxImageGIF gif;
  gif.SetLoops(0);
  gif.SetComment("seed");
  CxMemFile mem;
  if (gif.Encode(mem, frames, 2, true)) WriteSeed(out / "gif", n++, mem.TakeBuffer());
  std::printf("seeds written to %s\n", out.string().c_str());
  return 0;
}
