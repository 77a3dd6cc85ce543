#pragma once

#include "codecs/codec.h"

// HEIC and HEIF (HEVC-coded images in a HEIF container), read through
// libheif (heif_reader.h), and written as HEIC through libheif's HEVC
// encoder (heif_writer.cpp).
bool SniffHeif(const uint8_t* head, size_t size);
bool DecodeHeif(CxFile& in, CxImage& image, const DecodeRequest& request);
// Lossy 4:2:0 at the image's JPEG quality, with its alpha, ICC profile, EXIF
// and XMP; the orientation the pixels still need becomes the container's.
bool EncodeHeif(CxFile& out, const CxImage& image);
bool ProbeHeif(CxFile& in, ImageHeader& header);
