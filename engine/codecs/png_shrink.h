#pragma once

#include "codecs/codec.h"

// Shrink on load for PNG: a file much larger than the size asked for is
// decoded whole but shrunk while its rows are unfiltered, by the largest
// whole factor that keeps it at least the asked size (each pixel the mean
// of its block), into a 24-bit image (with an alpha plane when the file has
// alpha). The compressed data is inflated in one piece by libdeflate, about
// twice as fast as zlib's stream, and the full-size picture is never held.
//
// Handles non-interlaced files of 8 bits per sample (grey, grey with alpha,
// palette, RGB, RGBA) without tRNS; for any other file, one that would
// shrink by less than half, and any fault it meets it returns NotApplicable
// and leaves the stream where it was, for the full decoder to read (which
// then also judges a damaged file).
enum class PngShrink { Decoded, NotApplicable };
PngShrink DecodePngShrunk(CxFile& in, CxImage& image, const DecodeRequest& request);
