#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// EXIF and XMP as the newer containers hold them, in the one form the image
// keeps: EXIF as a bare TIFF structure (as after "Exif\0\0" in a JPEG), XMP
// as the packet's text. A block that is not what it should be, or larger
// than kMaxContainerBlockBytes, gives an empty result.
inline constexpr size_t kMaxContainerBlockBytes = 4u << 20;

// A WebP EXIF chunk: the TIFF structure, which some writers precede with
// "Exif\0\0".
std::vector<uint8_t> ExifFromChunk(const uint8_t* data, size_t size);
// A HEIF Exif item or a JPEG XL Exif box: a 32-bit big-endian offset from
// the end of that field to the TIFF header (ISO/IEC 23008-12, A.2.1), then
// the data.
std::vector<uint8_t> ExifAfterOffset(const uint8_t* data, size_t size);
std::string XmpPacket(const uint8_t* data, size_t size);
