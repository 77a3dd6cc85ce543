#pragma once

#include <cstdint>
#include <vector>

#include "image/metadata_blocks.h"

// The JPEG marker segments that hold a file's metadata blocks, each payload
// with its identifier, in the order they are written after the JFIF
// segment: EXIF ("Exif\0\0", EXIF 2.32 section 4.5.4), the XMP packet and
// the parts of Extended XMP (XMP part 3, 1.1.3) in APP1; Photoshop's image
// resources with the IPTC among them in APP13 ("Photoshop 3.0\0"), over as
// many segments as they need. A block larger than its segment holds is left
// out.
struct JpegMarkerSegment {
  uint8_t marker = 0;
  std::vector<uint8_t> payload;
};

std::vector<JpegMarkerSegment> JpegMetadataSegments(const MetadataBlocks& blocks);

// The payload bytes one marker segment holds (after its length field).
inline constexpr size_t kJpegSegmentPayloadBytes = 65533;
