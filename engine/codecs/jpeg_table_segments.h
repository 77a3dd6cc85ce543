#pragma once

// The segments libjpeg writes before a scan, with its Huffman tables
// replaced: the file around scan data coded with other tables.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/jpeg_huffman_table.h"

// Table slots: DC tables 0..3, then AC tables 0..3.
constexpr int kHuffmanSlots = 8;
constexpr int kAcSlot = 4;

// data[0, size) holds a file of one scan whose entropy-coded data is left
// out: the scan header directly followed by the end of image. Appends to
// out everything up to and with the scan header, each table of a slot that
// `replaced` gives (non-null) written as that table, its DHT segment split
// into one segment a table as libjpeg writes them. False, with out as it
// was, when data is not of that form.
bool AppendSegmentsWithTables(const uint8_t* data, size_t size,
                              const std::array<const HuffmanTableSpec*, kHuffmanSlots>& replaced,
                              std::vector<uint8_t>& out);

// The end of image marker.
inline constexpr std::array<uint8_t, 2> kJpegEndOfImage{0xFF, 0xD9};
