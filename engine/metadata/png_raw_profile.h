#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The "Raw profile type <name>" text of a PNG text chunk, as ImageMagick
// defined it and exiv2 reads and writes it: a line break, the name, a line
// break, the byte count right-aligned in eight characters, a line break and
// the bytes in lower-case hexadecimal, 72 characters a line.

std::string MakePngRawProfile(const std::string& name, const uint8_t* data, size_t size);

// The bytes of a raw profile's text; false when it is damaged or claims
// more than maxBytes.
bool ReadPngRawProfile(const std::string& text, size_t maxBytes, std::vector<uint8_t>& bytes);
