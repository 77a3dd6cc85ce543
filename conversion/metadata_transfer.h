#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "image/cx_image.h"
#include "metadata/metadata.h"
#include "source_read.h"

// What a converted file keeps of its source beyond the pixels: its colours
// where the output format cannot hold the colour profile, and its EXIF,
// IPTC, XMP and Photoshop resources where it can. Neither step can fail a
// conversion.

// After loading, before the transform steps: an image with a colour profile
// bound for a format without profiles (BMP, PCX, GIF) gets sRGB pixels, so
// its colours do not shift (and a watermark drawn later keeps its colour).
void MatchOutputColours(CxImage& image, uint32_t outputType);

// Before encoding, for an output that holds colour profiles: the profile
// stays only beside pixels of its own colour space as the encoder stores
// them; pixels that left it (a grey photo resized into colour, a colour
// palette written as grey) are converted to sRGB and tagged sRGB.
void FitOutputProfile(CxImage& image, uint32_t outputType);

// Right after loading: the source's EXIF, IPTC, XMP and Photoshop
// resources, read from the bytes the decoder read (JPEG, PNG, TIFF) or
// taken from what the decoder found in its container (WebP, HEIF, AVIF,
// JPEG XL); empty for formats without metadata.
PhotoMetadata SourceMetadata(const SourceRead& source, const CxImage& loaded);

// Before encoding: gives the image the blocks its encoder writes for an
// output of outputType, and no others (an image decoded from a container
// carries that container's blocks). update gives the output's pixel size
// and whether the pixels were turned upright on load; report says what was
// carried, patched and dropped.
void AttachMetadata(CxImage& image, uint32_t outputType, const PhotoMetadata& metadata,
                    const MetadataUpdate& update, MetadataReport& report);
