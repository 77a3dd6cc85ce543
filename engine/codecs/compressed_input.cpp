/*
 * Reads the rest of a stream into memory under a byte cap, and reports refusal, a failed read and
 * a failed allocation alike as one error on the image.
 */
#include "codecs/compressed_input.h"

#include <new>
#include <string>

#include "image/cx_image.h"
#include "image/pixel_limit.h"

namespace {

constexpr uint64_t kBytesPerPixel = 4;
constexpr uint64_t kMarginBytes = 64ull << 20;

}  // namespace

bool ReadCompressedInput(CxFile& in, std::vector<uint8_t>& bytes, CxImage& image,
                         const char* format) {
  // A limit of 1,000,000 pixels gives 4,000,000 + 67,108,864 = 71,108,864 bytes.
  const uint64_t limit = GetPixelLimit() * kBytesPerPixel + kMarginBytes;
  try {
    if (ReadAllBytes(in, bytes, limit)) return true;
  } catch (const std::bad_alloc&) {
  }
  image.SetLastError(std::string(format) + ": file too large or unreadable");
  return false;
}
