#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/cx_image.h"
#include "metadata/metadata.h"

// What a converted file keeps of its source beyond the pixels: its colours
// where the output format cannot hold the colour profile, and its EXIF, IPTC
// and XMP where it can. Neither step can fail a conversion.

// After loading, before the transform steps: an image with a colour profile
// bound for a format without profiles (BMP, PCX, GIF) gets sRGB pixels, so
// its colours do not shift (and a watermark drawn later keeps its colour).
void MatchOutputColours(CxImage& image, uint32_t outputType);

// On the encoded output: copies the source's EXIF, IPTC and XMP into bytes
// when both formats hold metadata. update gives the output's pixel size and
// whether the pixels were turned upright on load.
void CarryMetadata(const std::string& sourcePath, uint32_t sourceType, uint32_t outputType,
                   const MetadataUpdate& update, std::vector<uint8_t>& bytes);
