#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "image/cx_image.h"
#include "metadata/metadata.h"

// What a converted file keeps of its source beyond the pixels: its colours
// where the output format cannot hold the colour profile, and its EXIF,
// IPTC, XMP and Photoshop resources where it can. Neither step can fail a
// conversion.

// After loading, before the transform steps: an image with a colour profile
// bound for a format without profiles (BMP, PCX, GIF) gets sRGB pixels, so
// its colours do not shift (and a watermark drawn later keeps its colour).
void MatchOutputColours(CxImage& image, uint32_t outputType);

// The metadata of a loaded source, read from the file at path (decodedType:
// the format the decoder found there), or what the decoder handed over for
// a container the reader does not parse. Empty for formats without.
PhotoMetadata ReadSourceMetadata(const std::string& path, const CxImage& decoded,
                                 uint32_t decodedType);

// Before encoding: gives the image the blocks its encoder writes for an
// output of outputType; update gives the output's pixel size and whether
// the pixels were turned upright on load. report says what was carried,
// patched and dropped.
void AttachMetadata(CxImage& image, const PhotoMetadata& source, uint32_t outputType,
                    const MetadataUpdate& update, MetadataReport& report);
