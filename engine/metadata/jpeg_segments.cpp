/*
 * Lists where segments lie in a JPEG held in memory, without copying payloads. After the opening
 * marker is accepted, each way out returns true and keeps the segments found so far.
 */
#include "metadata/jpeg_segments.h"

#include "byte_order.h"

namespace {

constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kTem = 0x01;

// Markers without a length field: TEM and the restart markers.
bool StandsAlone(uint8_t marker) { return marker == kTem || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

bool ReadJpegSegments(const uint8_t* data, size_t size, std::vector<JpegSegment>& segments) {
  segments.clear();
  if (size < 2 || data[0] != 0xFF || data[1] != kStartOfImage) return false;
  size_t at = 2;
  for (;;) {
    if (at >= size || data[at] != 0xFF) return true;
    while (at < size && data[at] == 0xFF) ++at;  // fill bytes
    if (at >= size) return true;
    const uint8_t marker = data[at++];
    if (marker == kStartOfScan || marker == kEndOfImage) return true;
    if (StandsAlone(marker)) continue;
    if (size - at < 2) return true;
    const size_t length = LoadBe16(data + at);
    // The length counts its own two bytes, so 16 means a 14-byte payload, and the next marker is
    // 16 bytes on.
    if (length < 2 || length > size - at) return true;
    segments.push_back({marker, at + 2, length - 2});
    at += length;
  }
}
