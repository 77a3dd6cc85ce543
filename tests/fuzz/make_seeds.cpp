// Writes the seed corpora of the fuzz targets: seeds/<target>/<name>.bin,
// each a selector byte (see fuzz_input.h) and a valid file. The samples
// written by other programs come first, then images of our own encoders;
// the detect target gets them all.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cx_image.h"
#include "sample_files.h"
#include "test_images.h"

namespace fs = std::filesystem;

namespace {

const char* TargetName(uint32_t type) {
  switch (type) {
    case kFormatBmp: return "bmp";
    case kFormatGif: return "gif";
    case kFormatJpeg: return "jpeg";
    case kFormatPng: return "png";
    case kFormatTiff: return "tiff";
    case kFormatPcx: return "pcx";
    default: return "detect";
  }
}

bool WriteSeed(const fs::path& dir, const std::string& name, uint8_t selector,
               const std::vector<uint8_t>& bytes) {
  fs::create_directories(dir);
  std::vector<uint8_t> seed{selector};
  seed.insert(seed.end(), bytes.begin(), bytes.end());
  FILE* f = std::fopen((dir / (name + ".bin")).string().c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(seed.data(), 1, seed.size(), f) == seed.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path out = argc > 1 ? argv[1] : "seeds";
  std::vector<SampleFile> seeds = MakeSampleFiles();
  const CxImage images[] = {MakePlasma(24, 16, 3), MakePaletteImage(17, 9, 8, 4, 8),
                            MakePaletteImage(13, 7, 4, 5), MakePaletteImage(9, 5, 1, 6),
                            MakeGreyImage(16, 16, 7)};
  int n = 0;
  for (uint32_t type : {kFormatBmp, kFormatGif, kFormatJpeg, kFormatPng, kFormatTiff, kFormatPcx})
    for (const CxImage& image : images) {
      const std::vector<uint8_t> bytes = EncodeToBytes(image, type);
      if (!bytes.empty())
        seeds.push_back({"ours-" + std::to_string(n++), type, image.GetWidth(), image.GetHeight(), bytes});
    }
  bool ok = true;
  for (const SampleFile& s : seeds) {
    const std::string name = s.name.substr(0, s.name.find('.'));
    ok = WriteSeed(out / TargetName(s.type), name, 0, s.bytes) && ok;
    ok = WriteSeed(out / "detect", name, 0, s.bytes) && ok;
    // Select a later frame of an animation too.
    if (s.type == kFormatGif) ok = WriteSeed(out / "gif", name + "-frame1", 1, s.bytes) && ok;
  }
  std::printf("%zu seeds written to %s\n", seeds.size(), out.string().c_str());
  return ok ? 0 : 1;
}
