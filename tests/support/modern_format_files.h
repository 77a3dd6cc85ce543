#pragma once

// WebP, HEIC, AVIF and JPEG XL files as their own libraries write them
// (libwebp with its muxer, libheif's HEVC encoder, libavif, libjxl), and the
// libraries' own decodes to compare with.

#include <cstdint>
#include <string>
#include <vector>

#include "image/cx_image.h"

// What a fixture carries beside its pixels; empty fields are not written.
struct FixtureMetadata {
  std::vector<uint8_t> icc;
  std::vector<uint8_t> exif;  // a TIFF structure
  std::string xmp;
};

// A small EXIF TIFF structure (little-endian) holding an orientation tag and
// the make kSmallExifMake.
inline constexpr const char* kSmallExifMake = "Quorvane";
std::vector<uint8_t> SmallExif(uint16_t orientation);
// A small XMP packet with the creator kSmallXmpCreator.
inline constexpr const char* kSmallXmpCreator = "Lin Wei";
std::string SmallXmp();

// The image (24 bits, alpha plane kept) as a still WebP, lossless or at
// quality 90.
enum class Compression { Lossless, Lossy };
std::vector<uint8_t> LibwebpFile(const CxImage& image, Compression compression,
                                 const FixtureMetadata& metadata = {});
// Frames of one size as an animated WebP, lossless, each shown delaysMs[i];
// loops 0 plays forever. libwebp merges a frame equal to the one before
// into it.
std::vector<uint8_t> LibwebpAnimation(const std::vector<CxImage>& frames,
                                      const std::vector<int>& delaysMs, int loops,
                                      const FixtureMetadata& metadata = {});
// The animation (lossless, as LibwebpAnimation writes it) with the first
// bytes of its frame-th frame's image data (0-based) overwritten, every chunk
// header left intact.
std::vector<uint8_t> WebpWithDamagedFrame(std::vector<uint8_t> animation, int frame);
// libwebp's own decode: 24 bits with an alpha plane.
CxImage LibwebpDecode(const std::vector<uint8_t>& file);

// HEIC through libheif's HEVC encoder (x265) at quality 90.
std::vector<uint8_t> LibheifHeicFile(const CxImage& image, const FixtureMetadata& metadata = {});

// AVIF through libavif: lossless (4:4:4, identity matrix), or 4:2:0 at a
// middle quantizer.
std::vector<uint8_t> LibavifFile(const CxImage& image, Compression compression,
                                 const FixtureMetadata& metadata = {});

// JPEG XL through libjxl, in its container when metadata is given; the
// codestream's orientation tag is orientation.
std::vector<uint8_t> LibjxlFile(const CxImage& image, Compression compression,
                                const FixtureMetadata& metadata = {}, uint32_t orientation = 1);

// Decompression bombs: small valid files made to claim width x height.
// An animated WebP with its canvas (VP8X) enlarged; a HEIC or AVIF with every
// image size property (ispe) enlarged.
std::vector<uint8_t> WebpClaiming(std::vector<uint8_t> animation, uint32_t width, uint32_t height);
std::vector<uint8_t> HeifClaiming(std::vector<uint8_t> file, uint32_t width, uint32_t height);
// A bare JPEG XL codestream header of width x height (square pixels, all
// default metadata), padded to bytes, with no image data after it.
std::vector<uint8_t> JxlHeaderClaiming(uint32_t side, size_t bytes);
