#include "codecs/jpeg_huffman_table.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

constexpr int kSymbols = 257;  // the 256 symbols and the reserved code
constexpr int kReserved = 256;
constexpr int kMaxLength = 16;

// The canonical codes of a table (annex C): codes of one length count up,
// each longer length starts at the next code shifted left. False when a
// length holds more codes than it has room for.
template <typename Visit>
bool ForEachCode(const HuffmanTableSpec& spec, Visit visit) {
  uint32_t code = 0;
  int index = 0;
  for (int length = 1; length <= kMaxLength; ++length) {
    for (int i = 0; i < spec.bits[length]; ++i, ++code, ++index) {
      if (index >= spec.count || code >= (1u << length)) return false;
      visit(length, code, spec.values[index]);
    }
    code <<= 1;
  }
  return index == spec.count;
}

}  // namespace

HuffmanTableSpec FitHuffmanTable(const HuffmanCounts& counts) {
  // Annex K.2: merge the two least frequent trees until one is left,
  // counting for each symbol how often its tree took part. The reserved
  // symbol, counted once, keeps the all-ones code out of use. Ties go to
  // the higher symbol number, as libjpeg breaks them.
  std::array<int64_t, kSymbols> freq{};
  for (int i = 0; i < 256; ++i)
    freq[i] = static_cast<int64_t>(std::min<uint64_t>(
        counts[i], static_cast<uint64_t>(std::numeric_limits<int64_t>::max() / kSymbols)));
  freq[kReserved] = 1;
  std::array<int, kSymbols> codeSize{};
  std::array<int, kSymbols> others{};
  others.fill(-1);
  for (;;) {
    int c1 = -1;
    int c2 = -1;
    int64_t least = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < kSymbols; ++i)
      if (freq[i] && freq[i] <= least) {
        least = freq[i];
        c1 = i;
      }
    least = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < kSymbols; ++i)
      if (freq[i] && freq[i] <= least && i != c1) {
        least = freq[i];
        c2 = i;
      }
    if (c2 < 0) break;
    freq[c1] += freq[c2];
    freq[c2] = 0;
    ++codeSize[c1];
    while (others[c1] >= 0) {
      c1 = others[c1];
      ++codeSize[c1];
    }
    others[c1] = c2;
    ++codeSize[c2];
    while (others[c2] >= 0) {
      c2 = others[c2];
      ++codeSize[c2];
    }
  }
  // Lengths can reach 256 in theory; count them all before cutting.
  std::array<int, kSymbols + 1> lengths{};
  for (int i = 0; i < kSymbols; ++i)
    if (codeSize[i]) ++lengths[codeSize[i]];
  // Annex K.3: a pair of codes past 16 bits becomes one code a bit shorter
  // and a shorter code is split to make room for the other.
  int longest = kSymbols;
  for (; longest > kMaxLength; --longest)
    while (lengths[longest] > 0) {
      int j = longest - 2;
      while (lengths[j] == 0) --j;
      lengths[longest] -= 2;
      ++lengths[longest - 1];
      lengths[j + 1] += 2;
      --lengths[j];
    }
  // The reserved symbol gives up one of the longest codes.
  while (lengths[longest] == 0) --longest;
  --lengths[longest];

  HuffmanTableSpec spec;
  for (int n = 1; n <= kMaxLength; ++n) spec.bits[n] = static_cast<uint8_t>(lengths[n]);
  // The symbols by their uncut code length, then by value; the cut lengths
  // go to them in that order, the shortest first.
  for (int size = 1; size <= kSymbols; ++size)
    for (int symbol = 0; symbol < 256; ++symbol)
      if (codeSize[symbol] == size) spec.values[spec.count++] = static_cast<uint8_t>(symbol);
  return spec;
}

bool MakeHuffmanEncoder(const HuffmanTableSpec& spec, HuffmanEncoder& encoder) {
  encoder = HuffmanEncoder{};
  return ForEachCode(spec, [&](int length, uint32_t code, uint8_t symbol) {
    encoder.code[symbol] = static_cast<uint16_t>(code);
    encoder.length[symbol] = static_cast<uint8_t>(length);
  });
}
