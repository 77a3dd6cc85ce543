#include "codecs/jpeg_huffman_recoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "codecs/jpeg_huffman_table.h"
#include "codecs/jpeg_scan_bits.h"

namespace {

// Markers (ITU T.81, table B.1).
constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kSof0 = 0xC0;  // baseline
constexpr uint8_t kSof1 = 0xC1;  // extended sequential, Huffman
constexpr uint8_t kDht = 0xC4;
constexpr uint8_t kSos = 0xDA;
constexpr uint8_t kDqt = 0xDB;
constexpr uint8_t kDri = 0xDD;
constexpr uint8_t kApp0 = 0xE0;
constexpr uint8_t kApp15 = 0xEF;
constexpr uint8_t kCom = 0xFE;

// Table slots: DC tables 0..3, then AC tables 0..3.
constexpr int kSlots = 8;
constexpr int kAcSlot = 4;
constexpr int kMaxBlocksPerMcu = 10;
// Largest magnitude categories of 8-bit samples (F.1.2.1, F.1.2.2).
constexpr int kMaxDcSize = 11;
constexpr int kMaxAcSize = 10;

struct Component {
  uint8_t id = 0;
  int h = 1;
  int v = 1;
};

// A run of the input copied as it is, or (slot >= 0) one table written anew.
struct Piece {
  size_t begin = 0;
  size_t end = 0;
  int slot = -1;
};

struct ParsedJpeg {
  std::vector<Piece> pieces;  // up to and with the scan header
  std::array<HuffmanTableSpec, kSlots> tables{};
  std::array<bool, kSlots> defined{};
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<Component> frame;
  // The blocks of one MCU in order, each with its DC and AC slot.
  std::vector<std::pair<int, int>> mcuBlocks;
  uint64_t mcus = 0;
  size_t scanBegin = 0;
  size_t scanEnd = 0;  // the marker after the entropy-coded data
};

uint32_t Be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }

uint32_t CeilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

JpegRecodeResult ParseFrame(const uint8_t* p, size_t length, ParsedJpeg& jpeg) {
  if (!jpeg.frame.empty() || length < 6) return JpegRecodeResult::Damaged;
  if (p[0] != 8) return JpegRecodeResult::Unsupported;
  jpeg.height = Be16(p + 1);
  jpeg.width = Be16(p + 3);
  const int count = p[5];
  if (jpeg.height == 0) return JpegRecodeResult::Unsupported;  // height in a DNL segment
  if (jpeg.width == 0 || count < 1 || count > 4 || length != 6 + 3u * count)
    return JpegRecodeResult::Damaged;
  for (int i = 0; i < count; ++i) {
    const uint8_t* c = p + 6 + 3 * i;
    Component component{c[0], c[1] >> 4, c[1] & 15};
    if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4)
      return JpegRecodeResult::Damaged;
    for (const Component& other : jpeg.frame)
      if (other.id == component.id) return JpegRecodeResult::Damaged;
    jpeg.frame.push_back(component);
  }
  return JpegRecodeResult::Recoded;
}

JpegRecodeResult ParseTables(const uint8_t* p, size_t length, size_t at, ParsedJpeg& jpeg) {
  size_t i = 0;
  while (i < length) {
    if (length - i < 17) return JpegRecodeResult::Damaged;
    const int tableClass = p[i] >> 4;
    const int id = p[i] & 15;
    if (tableClass > 1 || id > 3) return JpegRecodeResult::Damaged;
    const int slot = tableClass * kAcSlot + id;
    // A table defined again would need the scan before it: several scans.
    if (jpeg.defined[slot]) return JpegRecodeResult::Unsupported;
    HuffmanTableSpec& spec = jpeg.tables[slot];
    int count = 0;
    for (int n = 1; n <= 16; ++n) count += spec.bits[n] = p[i + n];
    if (count > 256 || length - i - 17 < static_cast<size_t>(count))
      return JpegRecodeResult::Damaged;
    spec.count = count;
    std::memcpy(spec.values.data(), p + i + 17, static_cast<size_t>(count));
    // DC symbols are sizes of at most 15 bits; decoders refuse tables with more.
    if (tableClass == 0 && std::any_of(spec.values.begin(), spec.values.begin() + count,
                                       [](uint8_t symbol) { return symbol > 15; }))
      return JpegRecodeResult::Damaged;
    jpeg.defined[slot] = true;
    jpeg.pieces.push_back({at, at, slot});
    i += 17 + static_cast<size_t>(count);
  }
  return JpegRecodeResult::Recoded;
}

JpegRecodeResult ParseScanHeader(const uint8_t* p, size_t length, ParsedJpeg& jpeg) {
  if (jpeg.frame.empty() || length < 1) return JpegRecodeResult::Damaged;
  const int count = p[0];
  if (length != 4 + 2u * count || count < 1) return JpegRecodeResult::Damaged;
  if (count != static_cast<int>(jpeg.frame.size())) return JpegRecodeResult::Unsupported;
  const uint8_t* tail = p + 1 + 2 * count;
  if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0) return JpegRecodeResult::Unsupported;
  int hMax = 1;
  int vMax = 1;
  for (const Component& c : jpeg.frame) {
    hMax = std::max(hMax, c.h);
    vMax = std::max(vMax, c.v);
  }
  std::vector<bool> seen(jpeg.frame.size());
  for (int i = 0; i < count; ++i) {
    const uint8_t* s = p + 1 + 2 * i;
    const auto it = std::find_if(jpeg.frame.begin(), jpeg.frame.end(),
                                 [&](const Component& c) { return c.id == s[0]; });
    if (it == jpeg.frame.end()) return JpegRecodeResult::Damaged;
    const auto index = static_cast<size_t>(it - jpeg.frame.begin());
    const int dc = s[1] >> 4;
    const int ac = kAcSlot + (s[1] & 15);
    if (seen[index] || dc > 3 || ac >= kSlots || !jpeg.defined[dc] || !jpeg.defined[ac])
      return JpegRecodeResult::Damaged;
    seen[index] = true;
    // One component alone is coded block by block; interleaved, each MCU
    // holds h x v blocks of each component (A.2).
    const int blocks = count == 1 ? 1 : it->h * it->v;
    for (int b = 0; b < blocks; ++b) jpeg.mcuBlocks.emplace_back(dc, ac);
  }
  if (jpeg.mcuBlocks.size() > static_cast<size_t>(kMaxBlocksPerMcu))
    return JpegRecodeResult::Damaged;
  if (count == 1) {
    const Component& c = jpeg.frame[0];
    jpeg.mcus = uint64_t{CeilDiv(CeilDiv(jpeg.width * c.h, hMax), 8)} *
                CeilDiv(CeilDiv(jpeg.height * c.v, vMax), 8);
  } else {
    jpeg.mcus = uint64_t{CeilDiv(jpeg.width, 8u * hMax)} * CeilDiv(jpeg.height, 8u * vMax);
  }
  return JpegRecodeResult::Recoded;
}

// Finds the marker that ends the scan: the first 0xFF not followed by a
// stuffed zero. It must be the end of the image.
JpegRecodeResult FindScanEnd(const uint8_t* data, size_t size, ParsedJpeg& jpeg) {
  size_t i = jpeg.scanBegin;
  for (;;) {
    const void* ff = i < size ? std::memchr(data + i, 0xFF, size - i) : nullptr;
    if (!ff) return JpegRecodeResult::Damaged;
    i = static_cast<size_t>(static_cast<const uint8_t*>(ff) - data);
    if (i + 1 >= size) return JpegRecodeResult::Damaged;
    if (data[i + 1] != 0) break;
    i += 2;
  }
  jpeg.scanEnd = i;
  // A restart marker, or segments before another scan.
  return data[i + 1] == kEoi ? JpegRecodeResult::Recoded : JpegRecodeResult::Unsupported;
}

JpegRecodeResult Parse(const uint8_t* data, size_t size, ParsedJpeg& jpeg) {
  if (size < 4 || data[0] != 0xFF || data[1] != kSoi) return JpegRecodeResult::Damaged;
  jpeg.pieces.push_back({0, 2});
  size_t at = 2;
  for (;;) {
    if (size - at < 4 || data[at] != 0xFF) return JpegRecodeResult::Damaged;
    const uint8_t marker = data[at + 1];
    const size_t length = Be16(data + at + 2);
    if (length < 2 || size - at - 2 < length) return JpegRecodeResult::Damaged;
    const uint8_t* payload = data + at + 4;
    const size_t payloadSize = length - 2;
    const size_t next = at + 2 + length;
    JpegRecodeResult result = JpegRecodeResult::Recoded;
    if (marker == kSof0 || marker == kSof1) {
      result = ParseFrame(payload, payloadSize, jpeg);
    } else if (marker == kDht) {
      result = ParseTables(payload, payloadSize, at, jpeg);
    } else if (marker == kDri) {
      if (payloadSize != 2) return JpegRecodeResult::Damaged;
      if (Be16(payload) != 0) return JpegRecodeResult::Unsupported;
    } else if (marker == kSos) {
      result = ParseScanHeader(payload, payloadSize, jpeg);
      if (result != JpegRecodeResult::Recoded) return result;
      jpeg.pieces.push_back({at, next});
      jpeg.scanBegin = next;
      return FindScanEnd(data, size, jpeg);
    } else if (marker != kDqt && marker != kCom && (marker < kApp0 || marker > kApp15)) {
      // Other frame types, arithmetic conditioning, a height after the
      // scan, reserved markers: nothing our encoder writes.
      return JpegRecodeResult::Unsupported;
    }
    if (result != JpegRecodeResult::Recoded) return result;
    if (marker != kDht) jpeg.pieces.push_back({at, next});
    at = next;
  }
}

// Decoders and encoders for the used slots.
struct SlotCoders {
  std::array<HuffmanDecoder, kSlots> decoders;
  std::array<HuffmanEncoder, kSlots> encoders;
};

// A code longer than the lookahead, as a fast-table entry; 0 when it is not
// in the table.
uint32_t LookUpLongCode(uint32_t window, const HuffmanDecoder& table, HuffmanClass kind) {
  for (int length = kHuffmanLookaheadBits + 1; length <= 16; ++length) {
    const auto code = static_cast<int32_t>(window >> (32 - length));
    if (code <= table.maxCode[length]) {
      const int index = table.valueOffset[length] + code;
      return HuffmanEntry(table.values[static_cast<size_t>(index)], length, kind);
    }
  }
  return 0;
}

// The next code of the scan as a fast-table entry, not yet taken off; 0 when
// it is not in the table. window holds the next 32 bits.
inline uint32_t LookUp(ScanReader& bits, const HuffmanDecoder& table, HuffmanClass kind,
                       uint32_t& window) {
  bits.Fill();
  window = bits.Window();
  const uint32_t entry = table.fast[window >> (32 - kHuffmanLookaheadBits)];
  return entry ? entry : LookUpLongCode(window, table, kind);
}

// The extra bits (F.1.2.1) after the code of an entry.
inline uint32_t ExtraBits(uint32_t window, uint32_t entry) {
  const int length = static_cast<int>(entry >> 8) & 0xFF;
  const int extra = static_cast<int>(entry >> 16) - length;
  return static_cast<uint32_t>((uint64_t{window} << length & 0xFFFFFFFFu) >> (32 - extra));
}

// Decodes one block (F.2.2), handing each symbol to symbol(slot, symbol,
// number of extra bits, extra bits). False when the block is not valid.
template <typename OnSymbol>
inline bool DecodeBlock(ScanReader& bits, const SlotCoders& coders, int dc, int ac,
                        OnSymbol& symbol) {
  uint32_t window = 0;
  uint32_t entry = LookUp(bits, coders.decoders[dc], HuffmanClass::Dc, window);
  const int size = static_cast<int>(entry & 0xFF);
  if (!entry || size > kMaxDcSize) return false;
  symbol(dc, size, size, ExtraBits(window, entry));
  bits.Skip(static_cast<int>(entry >> 16));
  const HuffmanDecoder& acTable = coders.decoders[ac];
  for (int k = 1; k < 64;) {
    entry = LookUp(bits, acTable, HuffmanClass::Ac, window);
    if (!entry) return false;
    const int rs = static_cast<int>(entry & 0xFF);
    const int run = rs >> 4;
    const int extra = rs & 15;
    bits.Skip(static_cast<int>(entry >> 16));
    if (extra == 0) {
      if (run == 0) {  // end of block
        symbol(ac, rs, 0, 0u);
        break;
      }
      if (run != 15 || k + 16 > 64) return false;
      symbol(ac, rs, 0, 0u);  // sixteen zeros
      k += 16;
      continue;
    }
    k += run;
    if (extra > kMaxAcSize || k > 63) return false;
    symbol(ac, rs, extra, ExtraBits(window, entry));
    ++k;
  }
  return true;
}

template <typename OnSymbol>
bool DecodeScan(const uint8_t* data, const ParsedJpeg& jpeg, const SlotCoders& coders,
                OnSymbol symbol) {
  ScanReader bits(data + jpeg.scanBegin, data + jpeg.scanEnd);
  const int blocks = static_cast<int>(jpeg.mcuBlocks.size());
  for (uint64_t mcu = 0; mcu < jpeg.mcus; ++mcu) {
    for (int b = 0; b < blocks; ++b) {
      const auto [dc, ac] = jpeg.mcuBlocks[static_cast<size_t>(b)];
      if (!DecodeBlock(bits, coders, dc, ac, symbol)) return false;
    }
    if (bits.Overran()) return false;
  }
  // All of the data taken, up to the fill bits of the last byte.
  return bits.AtPadding();
}

void AppendTable(std::vector<uint8_t>& out, int slot, const HuffmanTableSpec& spec) {
  const size_t length = 2 + 1 + 16 + static_cast<size_t>(spec.count);
  out.insert(out.end(),
             {0xFF, kDht, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF),
              static_cast<uint8_t>(((slot / kAcSlot) << 4) | (slot % kAcSlot))});
  out.insert(out.end(), spec.bits.begin() + 1, spec.bits.end());
  out.insert(out.end(), spec.values.begin(), spec.values.begin() + spec.count);
}

}  // namespace

JpegRecodeResult RecodeJpegHuffman(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  out.clear();
  ParsedJpeg jpeg;
  const JpegRecodeResult parsed = Parse(data, size, jpeg);
  if (parsed != JpegRecodeResult::Recoded) return parsed;
  SlotCoders coders;
  for (int slot = 0; slot < kSlots; ++slot)
    if (jpeg.defined[slot] &&
        !MakeHuffmanDecoder(jpeg.tables[slot], slot < kAcSlot ? HuffmanClass::Dc : HuffmanClass::Ac,
                            coders.decoders[slot]))
      return JpegRecodeResult::Damaged;

  // First pass: count the symbols of each table, and check the whole scan.
  std::array<HuffmanCounts, kSlots> counts{};
  auto count = [&counts](int slot, int symbol, int, uint32_t) {
    ++counts[static_cast<size_t>(slot)][static_cast<size_t>(symbol)];
  };
  if (!DecodeScan(data, jpeg, coders, count)) return JpegRecodeResult::Damaged;

  std::array<HuffmanTableSpec, kSlots> fitted = jpeg.tables;
  for (int slot = 0; slot < kSlots; ++slot) {
    const HuffmanCounts& c = counts[static_cast<size_t>(slot)];
    // A table the scan does not use stays as it was.
    if (std::none_of(c.begin(), c.end(), [](uint64_t n) { return n != 0; })) continue;
    fitted[slot] = FitHuffmanTable(c);
    MakeHuffmanEncoder(fitted[slot], coders.encoders[slot]);
  }

  // Fitted tables make the file smaller; the scan writer grows it if not.
  out.reserve(size);
  for (const Piece& piece : jpeg.pieces) {
    if (piece.slot >= 0)
      AppendTable(out, piece.slot, fitted[static_cast<size_t>(piece.slot)]);
    else
      out.insert(out.end(), data + piece.begin, data + piece.end);
  }
  // Second pass: the same symbols with their new codes. The first pass
  // checked the scan, so this one cannot fail.
  ScanWriter writer(out);
  auto write = [&coders, &writer](int slot, int symbol, int extra, uint32_t extraBits) {
    const HuffmanEncoder& table = coders.encoders[static_cast<size_t>(slot)];
    writer.Put((uint32_t{table.code[symbol]} << extra) | extraBits, table.length[symbol] + extra);
  };
  DecodeScan(data, jpeg, coders, write);
  writer.Finish();
  out.insert(out.end(), data + jpeg.scanEnd, data + size);
  return JpegRecodeResult::Recoded;
}

bool WriteJpegWithFittedTables(CxFile& out, std::vector<uint8_t> encoded) {
  std::vector<uint8_t> recoded;
  // Our encoders' files are always re-coded; were one refused, the file with
  // the standard tables is as valid, only a few per cent larger.
  if (RecodeJpegHuffman(encoded.data(), encoded.size(), recoded) == JpegRecodeResult::Recoded) {
    encoded = std::move(recoded);
  }
  return out.Write(encoded.data(), 1, encoded.size()) == encoded.size();
}
