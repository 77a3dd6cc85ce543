#include "metadata/exif_orientation.h"

#include <cstring>

#include "byte_order.h"
#include "image/orientation.h"

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr size_t kEntryBytes = 12;
constexpr uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};

// Fields of the TIFF structure in its own byte order.
struct TiffBytes {
  const uint8_t* data;
  bool bigEndian;

  uint16_t U16(size_t at) const { return bigEndian ? LoadBe16(data + at) : LoadLe16(data + at); }
  uint32_t U32(size_t at) const { return bigEndian ? LoadBe32(data + at) : LoadLe32(data + at); }
};

// The directory entry of the orientation tag in the first directory, or 0.
size_t FindOrientationEntry(const uint8_t* tiff, size_t size, TiffBytes& t) {
  if (!tiff || size < 8) return 0;
  t = TiffBytes{tiff, false};
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    t.bigEndian = true;
  } else if (tiff[0] != 'I' || tiff[1] != 'I') {
    return 0;
  }
  if (t.U16(2) != 42) return 0;
  const uint64_t directory = t.U32(4);
  if (directory < 8 || directory + 2 > size) return 0;
  const uint64_t entries = t.U16(static_cast<size_t>(directory));
  for (uint64_t i = 0; i < entries; ++i) {
    const uint64_t at = directory + 2 + i * kEntryBytes;
    if (at + kEntryBytes > size) break;
    const auto entry = static_cast<size_t>(at);
    if (t.U16(entry) != kOrientationTag) continue;
    const uint16_t type = t.U16(entry + 2);
    const bool fits = type == kTypeShort || type == kTypeLong;
    return fits && t.U32(entry + 4) == 1 ? entry : 0;
  }
  return 0;
}

}  // namespace

uint8_t ReadTiffOrientation(const uint8_t* tiff, size_t size) {
  TiffBytes t{};
  const size_t entry = FindOrientationEntry(tiff, size, t);
  if (entry == 0) return kOrientationNormal;
  // A value that fits four bytes is stored in the entry, left-justified.
  return ValidOrientation(t.U16(entry + 2) == kTypeShort ? t.U16(entry + 8) : t.U32(entry + 8));
}

void ResetTiffOrientation(uint8_t* tiff, size_t size) {
  TiffBytes t{};
  const size_t entry = FindOrientationEntry(tiff, size, t);
  if (entry == 0) return;
  const size_t bytes = t.U16(entry + 2) == kTypeShort ? 2 : 4;
  uint8_t* value = tiff + entry + 8;
  std::memset(value, 0, bytes);
  value[t.bigEndian ? bytes - 1 : 0] = 1;
}

bool IsExifBlock(const uint8_t* app1, size_t size) {
  return app1 && size >= sizeof kExifId && std::memcmp(app1, kExifId, sizeof kExifId) == 0;
}

uint8_t ReadExifOrientation(const uint8_t* app1, size_t size) {
  if (!IsExifBlock(app1, size)) return kOrientationNormal;
  return ReadTiffOrientation(app1 + sizeof kExifId, size - sizeof kExifId);
}
