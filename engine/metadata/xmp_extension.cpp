/*
 * Rebuilds an extended XMP packet from segment payloads, which may come in any order and include
 * unrelated ones. The first payload with the right GUID fixes the total length; the others must
 * state the same length, and each is copied to its own offset. The result is accepted once no byte
 * is missing and the MD5 digest in hex equals the GUID.
 */
#include "metadata/xmp_extension.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cstring>

#include "byte_order.h"
#include "metadata/metadata.h"

namespace {}  // namespace

bool IsXmpExtensionSegment(const uint8_t* payload, size_t size) {
  return size >= kXmpExtensionHeaderBytes &&
         std::memcmp(payload, kXmpExtensionId, kXmpExtensionIdBytes) == 0;
}

bool AssembleXmpExtension(const std::string& guid,
                          const std::vector<std::pair<const uint8_t*, size_t>>& segments,
                          std::string& extension, std::string& why) {
  extension.clear();
  std::vector<bool> filled;
  size_t missing = 0;
  for (const auto& [payload, size] : segments) {
    // The GUID is compared byte for byte, case included, and guid must hold at least 32 characters
    // for it.
    if (!IsXmpExtensionSegment(payload, size) ||
        std::memcmp(payload + kXmpExtensionIdBytes, guid.data(), kXmpGuidBytes) != 0)
      continue;
    const uint8_t* numbers = payload + kXmpExtensionIdBytes + kXmpGuidBytes;
    const uint32_t length = LoadBe32(numbers), offset = LoadBe32(numbers + 4);
    const size_t part = size - kXmpExtensionHeaderBytes;
    // Empty means no part was taken yet; refusing a length of 0 keeps this test valid afterwards.
    if (filled.empty()) {
      if (length == 0 || length > kMaxMetadataBlockBytes) {
        why = "larger than a metadata block may be";
        return false;
      }
      extension.assign(length, '\0');
      filled.assign(length, false);
      missing = length;
    }
    // The offset is tested first so that length - offset cannot wrap.
    if (length != extension.size() || offset > length || part > length - offset) {
      why = "its parts do not fit together";
      return false;
    }
    std::memcpy(&extension[offset], payload + kXmpExtensionHeaderBytes, part);
    // Counts a byte once even when parts overlap: 0-59 and 50-99 of 100 bring missing to 0, not
    // below.
    for (size_t i = offset; i < offset + part; ++i)
      if (!filled[i]) {
        filled[i] = true;
        --missing;
      }
  }
  if (filled.empty() || missing > 0) {
    why = filled.empty() ? "no part of it is there" : "parts of it are missing";
    extension.clear();
    return false;
  }
  const QByteArray digest =
      QCryptographicHash::hash(
          QByteArray::fromRawData(extension.data(), static_cast<int>(extension.size())),
          QCryptographicHash::Md5)
          .toHex()
          .toUpper();
  if (digest.toStdString() != QByteArray::fromStdString(guid).toUpper().toStdString()) {
    why = "its digest does not match its name";
    extension.clear();
    return false;
  }
  return true;
}
