#pragma once

#include <cstddef>
#include <cstdint>

class QImage;

// Decoding with Qt's image readers under the engine's pixel limit rather than
// Qt's own allocation limit (128 MiB by default, which refuses pictures the
// engine opens).
//
// Decodes the bytes with the reader for format ("gif", ...; null: told from
// the bytes), turned upright by an orientation tag. A null image when the
// bytes cannot be decoded or the size they declare is refused by the pixel
// limit. Before it reads, Qt's process-wide allocation limit is set to match
// the pixel limit (it is written only when that changed).
QImage ReadQImage(const uint8_t* data, size_t size, const char* format = nullptr);
