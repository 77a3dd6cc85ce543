#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The pixel limit the fuzz targets run with, and their findings are checked
// with: small enough that the fuzzer explores parsers, not the allocator.
constexpr uint64_t kFuzzPixelLimit = 4096ull * 4096ull;

// Each check runs entry points of the engine on one fuzz input and returns
// a description of the first inconsistency it finds (a decoded image that
// cannot be read in full, a failed decode that leaves an image behind, ...),
// or null. Crashes, leaks and hangs are the sanitizers' and the fuzzer's to
// find.
using FuzzCheck = const char* (*)(const uint8_t* data, size_t size);

// Decoding: a selector byte, then the file. The selector's low two bits pick
// the frame to decode; the next two ask for a shrink on load to a minimum
// size of none, 1, 16 or 100 pixels a side, as thumbnails and resized
// conversions decode. With type `type` (an ImageFormatType; 0 detects the
// format) it runs the decode, the header probe of the codec the bytes
// select, the decode as rows (which must give the frame's pixels), the
// animation decode for GIFs, an encode back into the file's own
// format for a small decoded image, and the sRGB conversion of a profile it
// carries.
const char* CheckFuzzInput(const uint8_t* data, size_t size, uint32_t type);

// Photo metadata: a selector byte (the format, JPEG, PNG or TIFF, that the
// metadata read is written into), then the file: the EXIF orientation
// readers on the bytes as they are, the JPEG marker reader, the metadata
// read of the file and the write of what it found.
const char* CheckMetadataInput(const uint8_t* data, size_t size);

// Colour profiles: the input as the ICC profile of a 24-bit and of a palette
// image converted to sRGB.
const char* CheckProfileInput(const uint8_t* data, size_t size);

// GIF block walk: the input as GIF data cut into stand-alone frames. Each
// frame read again holds exactly that one frame, and the frame count agrees
// with the frames cut out.
const char* CheckGifBlocksInput(const uint8_t* data, size_t size);

// JPEG entropy coding with fitted tables: the input as a flag byte (bit 0
// grey, bit 1 full chroma), the quality, the width and then the samples.
// The file equals libjpeg's own with optimised coding.
const char* CheckJpegEntropyInput(const uint8_t* data, size_t size);

// The check of a fuzz target by its name (detect, bmp, gif, jpeg, png, tiff,
// pcx, webp, heif, avif, jxl, metadata, profile, gifblocks, jpegentropy), or
// null.
FuzzCheck FindFuzzCheck(std::string_view target);
