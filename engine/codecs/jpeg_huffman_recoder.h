#pragma once

// Huffman tables fitted to a finished JPEG. libjpeg fits its tables by
// keeping every quantised coefficient of the image until the end (tens of
// megabytes for a photo) and costs a second pass over them. Encoding with
// the standard tables and then re-coding the file takes only its encoded
// bytes, in less time: the first pass over the scan counts the symbols, the
// second writes each one again with its fitted code and its extra bits as
// they were. The result equals libjpeg's own optimised output for the same
// pixels and settings.
//
// It takes baseline sequential files with one scan: 8-bit samples, Huffman
// coding, grey or all components interleaved, no restart intervals, as our
// encoder writes them. Anything else is refused, never read past its end.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/cx_file.h"

enum class JpegRecodeResult {
  Recoded,
  // Progressive, arithmetic, lossless, 12-bit, several scans, restart
  // intervals or markers it does not know.
  Unsupported,
  // Segments or scan data cut short or inconsistent, codes not in their table.
  Damaged,
};

// Re-codes the JPEG in data[0, size) into out (replaced). On a refusal out is
// left empty. Every segment but the Huffman tables is copied as it stands;
// each DHT segment gives one segment per table, in its place.
JpegRecodeResult RecodeJpegHuffman(const uint8_t* data, size_t size, std::vector<uint8_t>& out);

// The end of every JPEG encoding over libjpeg: encode with the standard
// tables (optimize_coding off) into memory, for example through
// AttachJpegDestination over a CxMemFile, then hand the bytes here. Writes
// them re-coded to out in one call; false when the stream takes fewer bytes,
// its own state then tells why.
bool WriteJpegWithFittedTables(CxFile& out, std::vector<uint8_t> encoded);
