#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The metadata a PNG file holds in its chunks (PNG 3rd edition, 11.3): the
// eXIf chunk, XMP in an iTXt chunk with the keyword "XML:com.adobe.xmp",
// and the "Raw profile type exif / APP1 / iptc / xmp" text chunks that
// ImageMagick and exiv2 write (the profile's length and its bytes in hex).
// The first of each kind counts.
struct PngMetadataChunks {
  std::vector<uint8_t> exif;  // a TIFF structure
  std::string xmp;
  std::vector<uint8_t> iptc;  // image resources or bare IPTC datasets, as the profile holds them
};

// False when the bytes are no PNG. Chunks cut short, damaged compressed
// text and text larger than a metadata block may be are passed over.
bool ReadPngMetadataChunks(const uint8_t* data, size_t size, PngMetadataChunks& chunks);
