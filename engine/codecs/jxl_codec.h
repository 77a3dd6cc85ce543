#pragma once

#include "codecs/codec.h"

// JPEG XL, bare codestream or in its container, read through libjxl
// (jxl_reader.cpp) and written through it (jxl_writer.cpp). Colour images
// decode to 24 bits, grey ones to 8 bits on a grey palette, with an alpha
// plane when the image has alpha; an animation gives its first frame.
bool SniffJxl(const uint8_t* head, size_t size);
bool DecodeJxl(CxFile& in, CxImage& image, const DecodeRequest& request);
// Lossy at the image's JPEG quality (lossless at 100), grey images as grey,
// with alpha, ICC profile, EXIF and XMP; the orientation the pixels still
// need becomes the codestream's.
bool EncodeJxl(CxFile& out, const CxImage& image);
bool ProbeJxl(CxFile& in, ImageHeader& header);
