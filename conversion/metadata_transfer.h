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

// Right after loading: the source's EXIF, IPTC and XMP, read from the file
// (JPEG, PNG, TIFF) or taken from what the decoder found in its container
// (WebP, HEIF, AVIF, JPEG XL); empty for formats without metadata.
PhotoMetadata SourceMetadata(const std::string& sourcePath, const CxImage& loaded);

// Before encoding: the blocks an encoder of WebP or AVIF writes itself,
// updated (update gives the output's pixel size and whether the pixels
// were turned upright on load). For any other output the image is left
// without blocks of its own.
void AttachMetadata(CxImage& image, uint32_t outputType, const PhotoMetadata& metadata,
                    const MetadataUpdate& update);

// True for the outputs whose metadata CarryMetadata writes into the encoded
// bytes (JPEG, PNG, TIFF).
bool MetadataIsWrittenIntoTheFile(uint32_t outputType);

// On the encoded JPEG, PNG or TIFF output: writes the source's EXIF, IPTC
// and XMP into the bytes.
void CarryMetadata(const PhotoMetadata& metadata, uint32_t outputType, const MetadataUpdate& update,
                   std::vector<uint8_t>& bytes);
