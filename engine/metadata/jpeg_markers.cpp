/*
 * Copies a JPEG's marker segments from a stream into a small image-less JPEG, leaving out EXIF. It
 * reads strictly forwards, one marker and then its payload, and stops at the first scan or end of
 * image. A false return can leave markers partly filled.
 */
#include "metadata/jpeg_markers.h"

#include "byte_order.h"
#include "metadata/exif_orientation.h"

namespace {

constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kTem = 0x01;

// Markers without a length field: TEM and the restart markers.
bool StandsAlone(uint8_t marker) { return marker == kTem || (marker >= 0xD0 && marker <= 0xD7); }

// The next marker code, after any fill bytes (0xFF); -1 at damage or the end.
int NextMarker(CxFile& in) {
  if (in.GetC() != 0xFF) return -1;
  int code = in.GetC();
  while (code == 0xFF) code = in.GetC();
  return code;
}

}  // namespace

bool ReadJpegMarkersWithoutExif(CxFile& in, std::vector<uint8_t>& markers) {
  markers.clear();
  if (NextMarker(in) != kStartOfImage) return false;
  markers = {0xFF, kStartOfImage};
  for (;;) {
    const int code = NextMarker(in);
    if (code < 0) return false;
    const auto marker = static_cast<uint8_t>(code);
    if (marker == kStartOfScan || marker == kEndOfImage) break;
    if (StandsAlone(marker)) continue;
    uint8_t length[2];
    if (in.Read(length, 1, 2) != 2) return false;
    const size_t size = LoadBe16(length);
    // The length counts its own two bytes, so 2 means an empty payload and less would underflow
    // below.
    if (size < 2) return false;
    std::vector<uint8_t> payload(size - 2);
    if (!payload.empty() && in.Read(payload.data(), 1, payload.size()) != payload.size())
      return false;
    if (marker == kApp1 && IsExifBlock(payload.data(), payload.size())) continue;
    // The length bytes go out as read, since the payload is unchanged.
    markers.insert(markers.end(), {0xFF, marker, length[0], length[1]});
    markers.insert(markers.end(), payload.begin(), payload.end());
  }
  // The loop stops before copying the scan or end marker, so the sequence is closed here.
  markers.insert(markers.end(), {0xFF, kEndOfImage});
  return true;
}
