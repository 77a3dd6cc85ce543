#pragma once

#include <cstdint>
#include <vector>

#include "io/cx_file.h"

// The markers of a JPEG file up to its first scan, without the APP1 blocks
// that hold EXIF, closed by an end-of-image marker: what a metadata reader
// needs to read the other blocks (IPTC, XMP) of a file whose EXIF it cannot
// parse. Reads from the stream's position; false when the stream holds no
// JPEG marker sequence (ITU T.81, annex B.1.1).
bool ReadJpegMarkersWithoutExif(CxFile& in, std::vector<uint8_t>& markers);
