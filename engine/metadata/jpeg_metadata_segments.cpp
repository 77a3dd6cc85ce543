/*
 * Turns prepared metadata blocks into marker payloads, each an identifier followed by data. EXIF
 * and the XMP packet must fit one segment, while Extended XMP and the Photoshop resources are cut
 * into parts. The order of the pushes is the order of the result.
 */
#include "metadata/jpeg_metadata_segments.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "metadata/photoshop_resources.h"

namespace {

constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kApp13 = 0xED;
// The explicit length keeps the zero bytes, at which a plain literal would end.
const std::string kExifId("Exif\0\0", 6);
const std::string kXmpId("http://ns.adobe.com/xap/1.0/\0", 29);
const std::string kXmpExtensionId("http://ns.adobe.com/xmp/extension/\0", 35);
constexpr size_t kXmpGuidBytes = 32;

JpegMarkerSegment Segment(uint8_t marker, const std::string& id, const uint8_t* data, size_t size) {
  JpegMarkerSegment s{marker, std::vector<uint8_t>(id.begin(), id.end())};
  s.payload.insert(s.payload.end(), data, data + size);
  return s;
}

// Writes the low 32 bits of v, highest byte first.
void PutBe32(std::vector<uint8_t>& out, size_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The extension in parts: each behind the identifier, the GUID, the full
// length and the part's offset.
void AddXmpExtension(const MetadataBlocks& blocks, std::vector<JpegMarkerSegment>& segments) {
  const size_t header = kXmpExtensionId.size() + kXmpGuidBytes + 8;
  // The header takes 35 + 32 + 8 = 75 bytes, leaving 65458 per part. An extension of 100000 bytes
  // makes parts of 65458 and 34542 bytes at offsets 0 and 65458.
  const size_t room = kJpegSegmentPayloadBytes - header;
  const std::string& extension = blocks.xmpExtension;
  for (size_t offset = 0; offset < extension.size(); offset += room) {
    JpegMarkerSegment s =
        Segment(kApp1, kXmpExtensionId, Bytes(blocks.xmpExtensionGuid), kXmpGuidBytes);
    PutBe32(s.payload, extension.size());
    PutBe32(s.payload, offset);
    const size_t part = std::min(room, extension.size() - offset);
    s.payload.insert(s.payload.end(), Bytes(extension) + offset, Bytes(extension) + offset + part);
    segments.push_back(std::move(s));
  }
}

}  // namespace

std::vector<JpegMarkerSegment> JpegMetadataSegments(const MetadataBlocks& blocks) {
  std::vector<JpegMarkerSegment> segments;
  if (!blocks.exif.empty() && blocks.exif.size() <= kJpegSegmentPayloadBytes - kExifId.size())
    segments.push_back(Segment(kApp1, kExifId, blocks.exif.data(), blocks.exif.size()));
  if (!blocks.xmp.empty() && blocks.xmp.size() <= kJpegSegmentPayloadBytes - kXmpId.size()) {
    segments.push_back(Segment(kApp1, kXmpId, Bytes(blocks.xmp), blocks.xmp.size()));
    // The extension goes out only behind its main packet, and only with a GUID of exactly 32
    // bytes.
    if (blocks.xmpExtensionGuid.size() == kXmpGuidBytes) AddXmpExtension(blocks, segments);
  }
  // Works on a copy, so the IPTC resource can be appended while the caller's blocks stay
  // unchanged.
  std::vector<uint8_t> resources = blocks.photoshop;
  if (!blocks.iptc.empty())
    AppendPhotoshopResource(resources, kResourceIptc, blocks.iptc.data(), blocks.iptc.size());
  const std::string id(kPhotoshopSegmentId, kPhotoshopSegmentIdBytes);
  const size_t room = kJpegSegmentPayloadBytes - id.size();
  // Cuts at plain byte positions, even inside a resource; each segment repeats the identifier.
  for (size_t at = 0; at < resources.size(); at += room)
    segments.push_back(
        Segment(kApp13, id, resources.data() + at, std::min(room, resources.size() - at)));
  return segments;
}
