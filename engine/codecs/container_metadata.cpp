/*
 * Reduces EXIF to a bare TIFF block and XMP to text. The offset form drops its four-byte field and
 * the bytes it skips, then goes through the same checks as the chunk form.
 */
#include "codecs/container_metadata.h"

#include <cstring>

namespace {

constexpr uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};

bool StartsTiff(const uint8_t* data, size_t size) {
  return size >= 8 && ((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'));
}

}  // namespace

std::vector<uint8_t> ExifFromChunk(const uint8_t* data, size_t size) {
  if (size >= sizeof kExifId && std::memcmp(data, kExifId, sizeof kExifId) == 0) {
    data += sizeof kExifId;
    size -= sizeof kExifId;
  }
  // Tested after the prefix is gone, so the size limit counts TIFF bytes alone.
  if (!StartsTiff(data, size) || size > kMaxContainerBlockBytes) return {};
  return std::vector<uint8_t>(data, data + size);
}

std::vector<uint8_t> ExifAfterOffset(const uint8_t* data, size_t size) {
  if (size < 4) return {};
  const uint32_t offset =
      static_cast<uint32_t>(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3];
  // size - 4 cannot wrap after the first test. A size of 20 allows offsets up to 16, and 16 itself
  // leaves no bytes and so an empty result.
  if (offset > size - 4) return {};
  return ExifFromChunk(data + 4 + offset, size - 4 - offset);
}

std::string XmpPacket(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxContainerBlockBytes) return {};
  return std::string(reinterpret_cast<const char*>(data), size);
}
