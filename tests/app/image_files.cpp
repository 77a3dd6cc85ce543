/*
 * Encodes a generated picture in memory first, so a failed encoding leaves no file behind.
 */
#include "image_files.h"

#include "temp_dir.h"
#include "test_images.h"

bool WriteImageFile(const std::string& path, uint32_t width, uint32_t height, uint32_t type) {
  const std::vector<uint8_t> bytes = EncodeToBytes(MakePlasma(width, height), type);
  return !bytes.empty() && WriteFileBytes(path, bytes);
}
