#pragma once

#include "codecs/codec.h"

// JPEG XL, bare codestream or in its container, read through libjxl
// (jxl_reader.cpp); the engine writes no JPEG XL. Colour images decode to
// 24 bits, grey ones to 8 bits on a grey palette, with an alpha plane when
// the image has alpha; an animation gives its first frame.
bool SniffJxl(const uint8_t* head, size_t size);
bool DecodeJxl(CxFile& in, CxImage& image, const DecodeRequest& request);
bool ProbeJxl(CxFile& in, ImageHeader& header);
