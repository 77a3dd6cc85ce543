#pragma once

// Finding and mending the parts of encoded files: JPEG markers and scans,
// PNG chunks.

#include <cstddef>
#include <cstdint>

#include "byte_fields.h"

// Offset of the first or the last marker FF `code` of a JPEG file, or npos.
size_t FindJpegMarker(const Bytes& jpeg, uint8_t code);
size_t FindLastJpegMarker(const Bytes& jpeg, uint8_t code);

// A progressive JPEG with its last scan repeated `copies` times more before
// the end marker: bogus, but libjpeg only warns, and each scan costs a pass
// over all coefficients.
Bytes RepeatedLastScan(const Bytes& progressive, int copies);

// Appends a PNG chunk (ISO/IEC 15948, section 5.3): length, type, data and
// CRC.
void PutPngChunk(Bytes& png, const char* type, const Bytes& data);
// Offset of the first chunk of the type (its length field), or npos.
size_t FindPngChunk(const Bytes& png, const char* type);
// Recomputes the CRC of the chunk at `at` (its length field) after a change
// of its type or data.
void FixPngCrc(Bytes& png, size_t at);
// Recomputes the CRC of every chunk that lies wholly inside the file.
void FixPngCrcs(Bytes& png);
