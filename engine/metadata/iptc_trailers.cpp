/*
 * Peels trailers off the end of the file, one per round. Each round tries the FotoStation footer
 * at the current end, then the AFCP one, and the start it finds becomes the next end. Both helpers
 * add any IPTC they meet to the shared list, so a trailer without IPTC still moves the search on.
 */
#include "metadata/iptc_trailers.h"

#include <cstring>

#include "byte_order.h"

namespace {

constexpr size_t kFotoStationFooter = 10;
constexpr uint32_t kFotoStationSignature = 0xA1B2C3D4;
constexpr uint16_t kFotoStationIptc = 1;
constexpr size_t kAfcpRecord = 12;  // header, footer and each directory entry
constexpr int kMaxTrailers = 64;

uint32_t Load32(const uint8_t* p, bool bigEndian) { return bigEndian ? LoadBe32(p) : LoadLe32(p); }

// One FotoStation record ending at end; its start, or 0 for none.
size_t FotoStationRecord(const uint8_t* data, size_t end, std::vector<IptcTrailer>& found) {
  if (end < kFotoStationFooter) return 0;
  const uint8_t* footer = data + end - kFotoStationFooter;
  if (Load32(footer + 6, true) != kFotoStationSignature) return 0;
  const uint32_t bytes = Load32(footer + 2, true);
  // The size includes the footer, so anything under 10 is damage, and a larger value than end
  // would start before the file.
  if (bytes < kFotoStationFooter || bytes > end) return 0;
  const size_t start = end - bytes;
  if (LoadBe16(footer) == kFotoStationIptc)
    found.push_back({"FotoStation", start, bytes - kFotoStationFooter});
  return start;
}

// An AFCP trailer ending at end; its start, or 0 for none.
size_t AfcpTrailer(const uint8_t* data, size_t end, std::vector<IptcTrailer>& found) {
  if (end < 2 * kAfcpRecord) return 0;
  const uint8_t* footer = data + end - kAfcpRecord;
  if (std::memcmp(footer, "AXS", 3) != 0 || (footer[3] != '!' && footer[3] != '*')) return 0;
  const bool bigEndian = footer[3] == '!';
  const size_t start = Load32(footer + 4, bigEndian);
  // The header must lie wholly before the footer and repeat its first four bytes.
  if (start + kAfcpRecord > end - kAfcpRecord || std::memcmp(data + start, footer, 4) != 0)
    return 0;
  const uint8_t* header = data + start;
  const size_t entries =
      static_cast<size_t>(bigEndian ? (header[6] << 8 | header[7]) : (header[7] << 8 | header[6]));
  const size_t directory = start + kAfcpRecord;
  // Bounds the count before the walk: with start 100 and end 160, the directory begins at 112 and
  // holds at most (148 - 112) / 12 = 3 entries.
  if (entries > (end - kAfcpRecord - directory) / kAfcpRecord) return 0;
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t* entry = data + directory + i * kAfcpRecord;
    const uint32_t bytes = Load32(entry + 4, bigEndian);
    const uint32_t at = Load32(entry + 8, bigEndian);
    if (std::memcmp(entry, "IPTC", 4) == 0 && at <= end && bytes <= end - at)
      found.push_back({"AFCP", at, bytes});
  }
  return start;
}

}  // namespace

std::vector<IptcTrailer> FindIptcTrailers(const uint8_t* data, size_t size) {
  std::vector<IptcTrailer> found;
  size_t end = size;
  for (int i = 0; i < kMaxTrailers && end > 0; ++i) {
    size_t start = FotoStationRecord(data, end, found);
    if (start == 0) start = AfcpTrailer(data, end, found);
    // Each round must move end backwards.
    if (start == 0 || start >= end) break;
    end = start;
  }
  return found;
}
