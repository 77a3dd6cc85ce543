#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The marker segments of a JPEG file in memory, from its start of image to
// its first scan (ITU T.81, annex B.1.1): where each payload lies, after the
// marker and its length field.
struct JpegSegment {
  uint8_t marker = 0;
  size_t at = 0;  // the payload's first byte
  size_t size = 0;
};

// False when the bytes do not start a JPEG. Damage on the way (a length
// past the end, a missing marker) ends the list with the segments before it.
bool ReadJpegSegments(const uint8_t* data, size_t size, std::vector<JpegSegment>& segments);
