#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Photoshop image resource blocks (Adobe Photoshop File Formats
// Specification, "Image Resource Blocks"), the stream that JPEG APP13
// segments after "Photoshop 3.0\0", the TIFF tag 34377 and PNG raw profiles
// carry. Each block: a signature ("8BIM"), a 16-bit id, a name as a Pascal
// string padded to an even length, a 32-bit data size and the data, padded
// to an even length; all numbers big-endian.

inline constexpr uint16_t kResourceIptc = 0x0404;
inline constexpr uint16_t kResourceThumbnailOld = 0x0409;  // Photoshop 4
inline constexpr uint16_t kResourceThumbnail = 0x040C;     // Photoshop 5 and later
inline constexpr uint16_t kResourceIptcDigest = 0x0425;    // MD5 of the IPTC resource's data

// The JPEG APP13 segment's identifier, before the resource stream.
inline constexpr char kPhotoshopSegmentId[] = "Photoshop 3.0";  // and its terminating zero
inline constexpr size_t kPhotoshopSegmentIdBytes = sizeof kPhotoshopSegmentId;

struct PhotoshopResource {
  uint16_t id = 0;
  size_t at = 0;      // the block's first byte in the stream
  size_t bytes = 0;   // the whole block, padding included
  size_t dataAt = 0;  // the data
  size_t dataBytes = 0;
};

// The resources of a stream, in order. Stops at the first block that does
// not fit the stream or lacks a signature; returns false when that left
// anything but zero padding behind (the damaged rest is not read).
bool ReadPhotoshopResources(const uint8_t* stream, size_t size,
                            std::vector<PhotoshopResource>& resources);

// Appends a block with an empty name.
void AppendPhotoshopResource(std::vector<uint8_t>& stream, uint16_t id, const uint8_t* data,
                             size_t size);
