/*
 * Rebuilds the front part of a JPEG file with chosen Huffman tables swapped.
 * AppendSegmentsWithTables walks the marker segments and copies them whole, except that a DHT
 * payload goes through AppendTables, which parses table after table and has AppendTable write
 * either the parsed one or its replacement. All three append to the same vector, and only the
 * outer function undoes a partial result.
 */
#include "codecs/jpeg_table_segments.h"

#include <algorithm>

namespace {

// Markers (ITU T.81, table B.1).
constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kDht = 0xC4;
constexpr uint8_t kSos = 0xDA;

uint32_t Be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }

// The length counts its own two bytes, so 12 values give 31. Slot 5 becomes the byte 0x11: class
// 1, id 1.
void AppendTable(std::vector<uint8_t>& out, int slot, const HuffmanTableSpec& spec) {
  const size_t length = 2 + 1 + 16 + static_cast<size_t>(spec.count);
  out.insert(out.end(),
             {0xFF, kDht, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF),
              static_cast<uint8_t>(((slot / kAcSlot) << 4) | (slot % kAcSlot))});
  out.insert(out.end(), spec.bits.begin() + 1, spec.bits.end());
  out.insert(out.end(), spec.values.begin(), spec.values.begin() + spec.count);
}

// Appends the tables of one DHT segment's payload; false when it is cut short.
bool AppendTables(const uint8_t* p, size_t length,
                  const std::array<const HuffmanTableSpec*, kHuffmanSlots>& replaced,
                  std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < length) {
    // A table starts with its class and id byte and 16 counts; this also keeps the subtraction
    // below from wrapping.
    if (length - i < 17) return false;
    const int tableClass = p[i] >> 4;
    const int id = p[i] & 15;
    // Keeps slot within 0..7, the range of replaced.
    if (tableClass > 1 || id > 3) return false;
    const int slot = tableClass * kAcSlot + id;
    HuffmanTableSpec spec;
    int count = 0;
    for (int n = 1; n <= 16; ++n) count += spec.bits[n] = p[i + n];
    if (count > 256 || length - i - 17 < static_cast<size_t>(count)) return false;
    spec.count = count;
    std::copy(p + i + 17, p + i + 17 + count, spec.values.begin());
    // A replaced table is parsed all the same, since its own count says where the next one starts.
    const HuffmanTableSpec* table = replaced[static_cast<size_t>(slot)];
    AppendTable(out, slot, table ? *table : spec);
    i += 17 + static_cast<size_t>(count);
  }
  return true;
}

}  // namespace

bool AppendSegmentsWithTables(const uint8_t* data, size_t size,
                              const std::array<const HuffmanTableSpec*, kHuffmanSlots>& replaced,
                              std::vector<uint8_t>& out) {
  const size_t start = out.size();
  if (size < 4 || data[0] != 0xFF || data[1] != kSoi) return false;
  out.insert(out.end(), data, data + 2);
  size_t at = 2;
  for (;;) {
    // Here at never exceeds size, so the subtraction cannot wrap.
    if (size - at < 4 || data[at] != 0xFF) break;
    const uint8_t marker = data[at + 1];
    const size_t length = Be16(data + at + 2);
    if (length < 2 || size - at - 2 < length) break;
    const size_t next = at + 2 + length;
    if (marker == kDht) {
      if (!AppendTables(data + at + 4, length - 2, replaced, out)) break;
    } else {
      out.insert(out.end(), data + at, data + next);
    }
    // The scan header ends the walk either way; success needs exactly the end marker after it.
    if (marker == kSos) {
      if (size - next == kJpegEndOfImage.size() &&
          std::equal(kJpegEndOfImage.begin(), kJpegEndOfImage.end(), data + next))
        return true;
      break;
    }
    at = next;
  }
  // Every break lands here and drops what was appended, including tables written before a bad one.
  out.resize(start);
  return false;
}
