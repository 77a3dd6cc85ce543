/*
 * Walks the block front to back and records offsets, never copying data. The loop stops at the
 * first bad dataset, and what remains decides the result.
 */
#include "metadata/iptc_datasets.h"

#include <algorithm>

#include "byte_order.h"

namespace {

constexpr uint8_t kTagMarker = 0x1C;
constexpr size_t kHeaderBytes = 5;  // marker, record, dataset, 16-bit length
constexpr size_t kMaxLengthBytes = 4;

}  // namespace

bool ReadIptcDatasets(const uint8_t* data, size_t size, std::vector<IptcDataset>& datasets) {
  datasets.clear();
  size_t at = 0;
  while (size - at >= kHeaderBytes && data[at] == kTagMarker) {
    const size_t length16 = LoadBe16(data + at + 3);
    size_t header = kHeaderBytes;
    uint64_t length = length16;
    // With 0x8003, three length bytes follow and the header grows from 5 to 8.
    if (length16 & 0x8000) {
      const size_t lengthBytes = length16 & 0x7FFF;
      if (lengthBytes == 0 || lengthBytes > kMaxLengthBytes || size - at - header < lengthBytes)
        break;
      length = 0;
      for (size_t i = 0; i < lengthBytes; ++i) length = length << 8 | data[at + header + i];
      header += lengthBytes;
    }
    // Comparing with the bytes left avoids overflow and keeps at within size.
    if (length > size - at - header) break;
    const auto bytes = static_cast<size_t>(header + length);
    datasets.push_back({at, bytes});
    at += bytes;
  }
  return std::all_of(data + at, data + size, [](uint8_t b) { return b == 0; });
}
