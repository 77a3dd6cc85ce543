/*
 * Locates and patches pieces of encoded files held in memory. JPEG markers are found by scanning
 * for byte pairs, while PNG work walks from chunk to chunk by the length fields, starting after
 * the signature. A new PNG chunk is sealed by the same CRC routine that mends a changed one.
 */
#include "file_parts.h"

#include <zlib.h>

#include <cstring>
#include <string>

namespace {

constexpr size_t kPngSignatureBytes = 8;

uint32_t LoadBe32At(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The offset of the chunk after the one at `at`.
size_t NextPngChunk(const Bytes& png, size_t at) { return at + 12 + LoadBe32At(png, at); }

}  // namespace

size_t FindJpegMarker(const Bytes& jpeg, uint8_t code) {
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return i;
  return std::string::npos;
}

size_t FindLastJpegMarker(const Bytes& jpeg, uint8_t code) {
  size_t found = std::string::npos;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == code) found = i;
  return found;
}

Bytes RepeatedLastScan(const Bytes& progressive, int copies) {
  // The input must hold a scan and end with the two-byte end marker, as neither is checked here.
  const auto lastScan = static_cast<std::ptrdiff_t>(FindLastJpegMarker(progressive, 0xDA));
  const auto end = static_cast<std::ptrdiff_t>(progressive.size() - 2);  // the end marker
  Bytes out(progressive.begin(), progressive.begin() + end);
  for (int i = 0; i < copies; ++i)
    out.insert(out.end(), progressive.begin() + lastScan, progressive.begin() + end);
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

void PutPngChunk(Bytes& png, const char* type, const Bytes& data) {
  const size_t at = png.size();
  PutBe32(png, static_cast<uint32_t>(data.size()));
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  png.resize(png.size() + 4);
  FixPngCrc(png, at);
}

size_t FindPngChunk(const Bytes& png, const char* type) {
  // The 12 bytes are a chunk's length, type and CRC fields, so even an empty chunk must fit before
  // its type is read.
  for (size_t at = kPngSignatureBytes; at + 12 <= png.size(); at = NextPngChunk(png, at))
    if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
  return std::string::npos;
}

void FixPngCrc(Bytes& png, size_t at) {
  const uint32_t length = LoadBe32At(png, at);
  // The CRC covers type and data but not the length: for 13 data bytes at offset 8 it sums bytes
  // 12 to 28 and is stored at 29.
  StoreBe32(&png[at + 8 + length],
            static_cast<uint32_t>(crc32(0, &png[at + 4], static_cast<uInt>(length + 4))));
}

void FixPngCrcs(Bytes& png) {
  for (size_t at = kPngSignatureBytes; at + 12 <= png.size(); at = NextPngChunk(png, at))
    if (NextPngChunk(png, at) <= png.size()) FixPngCrc(png, at);
}
