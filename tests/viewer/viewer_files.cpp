/*
 * Writes picture files for tests and hands back the path on success or an empty string on failure,
 * so that a test can check the step by looking at the result. The animated writers build their
 * frames in memory first and encode them in one go.
 */
#include "viewer_files.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "codecs/cx_image_gif.h"
#include "io/cx_file.h"
#include "modern_format_files.h"
#include "temp_dir.h"
#include "test_images.h"

std::string WritePicture(const std::string& path, uint32_t width, uint32_t height, uint32_t type,
                         uint32_t seed) {
  if (!MakePlasma(width, height, seed).Save(path, type)) return {};
  return path;
}

std::string WriteAnimatedGif(const std::string& path, int frames) {
  std::vector<CxImage> images;
  for (int i = 0; i < frames; ++i) {
    images.push_back(MakePaletteImage(16, 12, 8, static_cast<uint32_t>(i + 1)));
    images.back().SetFrameDelay(10);
  }
  std::vector<CxImage*> table;
  // The pointers are taken only once the vector holds all its frames, since growing it can move
  // the images and leave earlier pointers dangling.
  for (CxImage& image : images) table.push_back(&image);
  CxImageGIF gif;
  gif.SetLoops(0);
  CxIOFile out;
  if (!out.Open(path, "wb") || !gif.Encode(out, table.data(), frames, false)) return {};
  // A failed close counts as a failed write.
  return out.Close() ? path : std::string();
}

std::string WriteAnimatedWebp(const std::string& path, int frames) {
  std::vector<CxImage> images;
  for (int i = 0; i < frames; ++i)
    images.push_back(MakePlasma(16, 12, static_cast<uint32_t>(i + 1)));
  const std::vector<uint8_t> bytes =
      LibwebpAnimation(images, std::vector<int>(images.size(), 100), 0);
  return WriteFileBytes(path, bytes) ? path : std::string();
}

std::string WriteCorruptFile(const std::string& path) {
  // A JPEG's first bytes and then nothing a decoder can use.
  std::vector<uint8_t> bytes(200, 0x5A);
  // The bytes announce an APP0 segment with a length of 16, but only 0x5A filler follows.
  const uint8_t start[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
  std::copy(std::begin(start), std::end(start), bytes.begin());
  return WriteFileBytes(path, bytes) ? path : std::string();
}
