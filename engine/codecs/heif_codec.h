#pragma once

#include "codecs/codec.h"

// HEIC and HEIF (HEVC-coded images in a HEIF container), read through
// libheif (heif_reader.h); the engine writes no HEIF.
bool SniffHeif(const uint8_t* head, size_t size);
bool DecodeHeif(CxFile& in, CxImage& image, const DecodeRequest& request);
bool ProbeHeif(CxFile& in, ImageHeader& header);
