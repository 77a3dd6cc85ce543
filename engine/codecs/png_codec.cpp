// The PNG codec's signature test and header probe. Decoding is in
// png_reader.cpp, encoding in png_writer.cpp.
#include "codecs/png_codec.h"

#include <cstring>

#include <png.h>
#include <zlib.h>

#include "byte_order.h"
#include "codecs/png_reader.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

bool SniffPng(const uint8_t* head, size_t size) {
  return size >= sizeof kSignature && std::memcmp(head, kSignature, sizeof kSignature) == 0;
}

bool ProbePng(CxFile& in, ImageHeader& header) {
  // Signature, then IHDR as the first chunk: length 13, type, data, CRC.
  uint8_t b[33];
  if (in.Read(b, 1, sizeof b) != sizeof b || !SniffPng(b, sizeof b)) return false;
  if (LoadBe32(b + 8) != 13 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  if (crc32(0, b + 12, 17) != LoadBe32(b + 29)) return false;
  const uint32_t width = LoadBe32(b + 16), height = LoadBe32(b + 20);
  const uint32_t bpp = PngImageBpp(b[25], b[24]);
  if (!bpp || width == 0 || height == 0 || width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX)
    return false;
  header.width = width;
  header.height = height;
  header.bpp = bpp;
  header.numFrames = 1;
  // An interlaced file's rows come in several passes over the whole picture.
  header.rows = b[28] == 0 ? RowDecoding::FullSize : RowDecoding::None;
  return true;
}
