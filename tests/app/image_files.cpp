#include "image_files.h"

#include "temp_dir.h"
#include "test_images.h"

CxImage SolidImage(uint32_t width, uint32_t height, RgbQuad colour) {
  CxImage image;
  image.Create(width, height, 24);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) image.SetPixelColor(x, y, colour);
  return image;
}

bool WriteImageFile(const std::string& path, uint32_t width, uint32_t height, uint32_t type) {
  const std::vector<uint8_t> bytes = EncodeToBytes(MakePlasma(width, height), type);
  return !bytes.empty() && WriteFileBytes(path, bytes);
}
