#pragma once

#include "codecs/codec.h"

// WebP, still and animated, over libwebp (its demuxer and muxer for the
// container). A still file decodes to 24 bits, with an alpha plane when it
// has alpha; a frame of an animation decodes as the canvas shows it at that
// frame (webp_animation.h).
bool SniffWebp(const uint8_t* head, size_t size);
bool DecodeWebp(CxFile& in, CxImage& image, const DecodeRequest& request);
// Lossy at the image's JPEG quality, with its alpha plane, ICC profile, EXIF
// and XMP.
bool EncodeWebp(CxFile& out, const CxImage& image);
bool ProbeWebp(CxFile& in, ImageHeader& header);
