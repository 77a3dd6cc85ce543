/*
 * Finds one entry in the first directory of a TIFF structure and either reads its value or
 * overwrites it with 1 where it lies. Reading and resetting share the same lookup, so they accept
 * the same entries. The APP1 variant checks the identifier, steps over it and hands the rest to
 * the TIFF reader.
 */
#include "metadata/exif_orientation.h"

#include <cstring>

#include "image/orientation.h"
#include "metadata/tiff_structure.h"

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};

// The orientation entry of the first directory, a single SHORT or LONG.
const TiffEntry* FindOrientation(const uint8_t* tiff, size_t size, TiffStructure& structure,
                                 TiffDirectory& first) {
  // The caller owns structure and first, because it goes on using the entry found in first, and
  // the byte order in structure, after the return.
  if (!structure.Open(tiff, size) || !structure.ReadDirectory(structure.FirstDirectory(), first))
    return nullptr;
  const TiffEntry* entry = first.Find(kOrientationTag);
  const bool fits = entry && (entry->type == kTiffTypeShort || entry->type == kTiffTypeLong);
  return fits && entry->count == 1 ? entry : nullptr;
}

}  // namespace

uint8_t ReadTiffOrientation(const uint8_t* tiff, size_t size) {
  TiffStructure structure;
  TiffDirectory first;
  const TiffEntry* entry = FindOrientation(tiff, size, structure, first);
  return entry ? ValidOrientation(structure.UnsignedValue(*entry)) : kOrientationNormal;
}

void ResetTiffOrientation(uint8_t* tiff, size_t size) {
  TiffStructure structure;
  TiffDirectory first;
  const TiffEntry* entry = FindOrientation(tiff, size, structure, first);
  if (!entry) return;
  // A value that fits four bytes is stored in the entry, left-justified.
  uint8_t* value = tiff + entry->at + 8;
  // The width must match the type. A big-endian SHORT 1 is 00 01 in the first two bytes; a 32-bit
  // write would put 00 00 there, which reads as 0.
  if (entry->type == kTiffTypeShort)
    StoreTiff16(value, 1, structure.BigEndian());
  else
    StoreTiff32(value, 1, structure.BigEndian());
}

bool IsExifBlock(const uint8_t* app1, size_t size) {
  return app1 && size >= sizeof kExifId && std::memcmp(app1, kExifId, sizeof kExifId) == 0;
}

uint8_t ReadExifOrientation(const uint8_t* app1, size_t size) {
  if (!IsExifBlock(app1, size)) return kOrientationNormal;
  // TIFF offsets count from the header behind the six identifier bytes, so both pointer and size
  // move past them.
  return ReadTiffOrientation(app1 + sizeof kExifId, size - sizeof kExifId);
}
