#pragma once

#include <cstddef>
#include <cstdint>

// Reads the orientation tag (274) from the first directory of a TIFF
// structure, without any other parsing: the decoders call it on bytes they
// already hold, so finding the orientation costs no second pass over a file.
// Any damage (short data, bad byte order mark, offsets out of range, a wrong
// type) reads as 1, the untouched picture.

// tiff: a TIFF header and its directories (TIFF 6.0, section 2), as held in
// the EXIF block of a JPEG or a PNG eXIf chunk.
uint8_t ReadTiffOrientation(const uint8_t* tiff, size_t size);
// Sets that tag to 1 in place, where it is found as ReadTiffOrientation finds
// it; nothing else changes.
void ResetTiffOrientation(uint8_t* tiff, size_t size);

// True for the payload of a JPEG APP1 marker that holds EXIF: "Exif" and two
// zero bytes before the TIFF structure (EXIF 2.32, section 4.5.4).
bool IsExifBlock(const uint8_t* app1, size_t size);

// app1: the payload of a JPEG APP1 marker; 1 unless it is an EXIF block.
uint8_t ReadExifOrientation(const uint8_t* app1, size_t size);
