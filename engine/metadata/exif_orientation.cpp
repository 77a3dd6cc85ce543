#include "metadata/exif_orientation.h"

#include <cstring>

#include "image/orientation.h"
#include "metadata/tiff_structure.h"

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};

}  // namespace

uint8_t ReadTiffOrientation(const uint8_t* tiff, size_t size) {
  TiffStructure structure;
  TiffDirectory first;
  if (!structure.Open(tiff, size) || !structure.ReadDirectory(structure.FirstDirectory(), first))
    return kOrientationNormal;
  const TiffEntry* entry = first.Find(kOrientationTag);
  if (!entry || entry->count != 1) return kOrientationNormal;
  return ValidOrientation(structure.UnsignedValue(*entry));
}

bool IsExifBlock(const uint8_t* app1, size_t size) {
  return app1 && size >= sizeof kExifId && std::memcmp(app1, kExifId, sizeof kExifId) == 0;
}

uint8_t ReadExifOrientation(const uint8_t* app1, size_t size) {
  if (!IsExifBlock(app1, size)) return kOrientationNormal;
  return ReadTiffOrientation(app1 + sizeof kExifId, size - sizeof kExifId);
}
