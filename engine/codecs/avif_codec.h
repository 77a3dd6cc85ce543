#pragma once

#include "codecs/codec.h"

// AVIF: read through libheif like HEIF (heif_reader.h), written through
// libavif (avif_writer.cpp), whose AV1 encoder works where libheif's does
// not in this Debian release.
bool SniffAvif(const uint8_t* head, size_t size);
bool DecodeAvif(CxFile& in, CxImage& image, const DecodeRequest& request);
// Lossy 4:2:0 at the image's JPEG quality, with its alpha plane, ICC profile,
// EXIF and XMP.
bool EncodeAvif(CxFile& out, const CxImage& image);
bool ProbeAvif(CxFile& in, ImageHeader& header);
