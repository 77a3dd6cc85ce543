#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Extended XMP in JPEG (XMP part 3, 1.1.3.1): a packet too large for one
// APP1 segment is split into a main packet and an extension, and the
// extension into APP1 segments of the namespace below, each with the GUID
// (32 hexadecimal characters, the MD5 digest of the whole extension), the
// extension's full length and this part's offset in it (32 bits each,
// big-endian), then the part's bytes.

inline constexpr char kXmpExtensionId[] = "http://ns.adobe.com/xmp/extension/";  // and its zero
inline constexpr size_t kXmpExtensionIdBytes = sizeof kXmpExtensionId;
inline constexpr size_t kXmpGuidBytes = 32;
inline constexpr size_t kXmpExtensionHeaderBytes = kXmpExtensionIdBytes + kXmpGuidBytes + 8;

// The extension named by guid, put together from the payloads of the APP1
// segments that carry it. False, with why, unless every byte of it is there
// and its digest matches the GUID.
bool AssembleXmpExtension(const std::string& guid,
                          const std::vector<std::pair<const uint8_t*, size_t>>& segments,
                          std::string& extension, std::string& why);

// True for the payload of an extension segment.
bool IsXmpExtensionSegment(const uint8_t* payload, size_t size);
