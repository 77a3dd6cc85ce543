#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// IPTC-IIM datasets (IPTC Information Interchange Model 4.2, section 1.5):
// a tag marker 0x1C, the record and dataset numbers, a 16-bit big-endian
// length (or, with its top bit set, the number of bytes of a longer length
// that follows) and the data. Datasets are kept as the bytes they were read
// as, so dates and times go out exactly as they came in.

struct IptcDataset {
  size_t at = 0;     // the tag marker
  size_t bytes = 0;  // marker, numbers, length and data
};

// The whole datasets of a block, in order, up to the first one that is cut
// short or does not start with the marker; returns false when that left
// anything but zero padding behind (the damaged rest is not read).
bool ReadIptcDatasets(const uint8_t* data, size_t size, std::vector<IptcDataset>& datasets);
