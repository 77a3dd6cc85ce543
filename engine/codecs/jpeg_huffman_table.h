#pragma once

// Huffman tables of baseline JPEG (ITU T.81, annexes C and K): a table as a
// DHT segment states it, the fitting of a table to counted symbols, and the
// lookup forms that decoding and encoding a scan use.

#include <array>
#include <cstdint>

// A table as stored: bits[n] codes of n bits (n = 1..16, bits[0] unused),
// the symbols in order of code length.
struct HuffmanTableSpec {
  std::array<uint8_t, 17> bits{};
  std::array<uint8_t, 256> values{};
  int count = 0;  // symbols in values
};

// How often each of the 256 symbols occurs in a scan.
using HuffmanCounts = std::array<uint64_t, 256>;

// The table libjpeg builds for the counts when it optimises its coding
// (annex K.2 with a reserved all-ones code, lengths cut to 16 bits as in
// K.3), so that a file re-coded here equals libjpeg's own optimised output.
// At least one count must be non-zero.
HuffmanTableSpec FitHuffmanTable(const HuffmanCounts& counts);

// Codes looked up in one step when they are at most this long.
constexpr int kHuffmanLookaheadBits = 10;

// The two kinds of table: a DC symbol is the number of extra bits after its
// code, an AC symbol a run of zeros (high nibble) and that number.
enum class HuffmanClass { Dc, Ac };

inline int ExtraBitsOf(HuffmanClass kind, int symbol) {
  return kind == HuffmanClass::Dc ? symbol : symbol & 15;
}

// A symbol with its code length as the decoder's tables hold it.
inline uint32_t HuffmanEntry(int symbol, int length, HuffmanClass kind) {
  return static_cast<uint32_t>(symbol | (length << 8) |
                               ((length + ExtraBitsOf(kind, symbol)) << 16));
}

// A table for decoding: codes up to kHuffmanLookaheadBits long are found
// through `fast`, longer ones through the canonical code ranges.
struct HuffmanDecoder {
  // For every kHuffmanLookaheadBits-bit prefix, the HuffmanEntry of the
  // code it starts with: symbol | (code length << 8) | ((code length + extra
  // bits) << 16); 0 where the code is longer or not in the table.
  std::array<uint32_t, 1u << kHuffmanLookaheadBits> fast{};
  std::array<int32_t, 17> maxCode{};      // largest code of each length, -1 for none
  std::array<int32_t, 17> valueOffset{};  // index in values minus the first code
  std::array<uint8_t, 256> values{};
};

// A table for encoding: the code and its length for each symbol, length 0
// for a symbol the table lacks.
struct HuffmanEncoder {
  std::array<uint16_t, 256> code{};
  std::array<uint8_t, 256> length{};
};

// False when the table is not a prefix code (too many codes of a length).
bool MakeHuffmanDecoder(const HuffmanTableSpec& spec, HuffmanClass kind, HuffmanDecoder& decoder);
bool MakeHuffmanEncoder(const HuffmanTableSpec& spec, HuffmanEncoder& encoder);
