#pragma once

#include <cstddef>
#include <cstdint>

// The pixel limit the fuzz targets run with, and their findings are checked
// with: small enough that the fuzzer explores parsers, not the allocator.
constexpr uint64_t kFuzzPixelLimit = 4096ull * 4096ull;

// One fuzz input: a selector byte, then the file. The selector's low two
// bits pick the frame to decode; the next two ask for a shrink on load to a
// minimum size of none, 1, 16 or 100 pixels a side, as thumbnails and
// resized conversions decode.
//
// Runs every decoder entry point we have on the file with type `type` (an
// ImageFormatType; 0 detects the format): the decode, the header probe of
// the codec the bytes select, the animation decode for GIFs, and for a small
// decoded image an encode back into its own format. Returns a description of
// the first inconsistency (a decoded image that cannot be read in full, a
// failed decode that leaves an image behind), or null.
const char* CheckFuzzInput(const uint8_t* data, size_t size, uint32_t type);
