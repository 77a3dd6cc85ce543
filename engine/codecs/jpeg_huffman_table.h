#pragma once

// Huffman tables of baseline JPEG (ITU T.81, annexes C and K): a table as a
// DHT segment states it, the fitting of a table to counted symbols, and the
// lookup form that encoding a scan uses.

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
// K.3), so that a file coded with it equals libjpeg's own optimised output.
// At least one count must be non-zero.
HuffmanTableSpec FitHuffmanTable(const HuffmanCounts& counts);

// A table for encoding: the code and its length for each symbol, length 0
// for a symbol the table lacks.
struct HuffmanEncoder {
  std::array<uint16_t, 256> code{};
  std::array<uint8_t, 256> length{};
};

// False when the table is not a prefix code (too many codes of a length).
bool MakeHuffmanEncoder(const HuffmanTableSpec& spec, HuffmanEncoder& encoder);
