#pragma once

// The set-up every JPEG this program writes shares, whether its samples come
// as colour rows (jpeg_writer.cpp) or as YCbCr planes (jpeg_planes_writer.cpp):
// quality, chroma sampling, Huffman coding, the metadata segments and the
// ICC profile, and the entropy coding: libjpeg writes the headers into
// memory, our entropy encoder keeps the scan's symbols
// (jpeg_fitted_entropy.h), and the file is written with tables fitted to
// them.

#include <cstdint>
#include <vector>

#include "codecs/jpeg_fitted_entropy.h"
#include "codecs/jpeg_glue.h"
#include "io/cx_file.h"
#include "metadata/jpeg_metadata_segments.h"

// From this quality on, colour is written with full-resolution chroma (4:4:4);
// below it, with chroma halved both ways (4:2:0).
inline constexpr int kFullChromaQuality = 90;

inline bool JpegKeepsFullChroma(int quality) { return quality >= kFullChromaQuality; }

// One compression. The destructor releases what libjpeg allocated, whether
// encoding ended normally or by an error exit.
struct JpegEncoder {
  jpeg_compress_struct cinfo{};
  JpegErrorManager err{};
  JpegMemoryDestination encoded{};  // the headers, with the standard Huffman tables
  JpegFittedEntropy entropy{};      // the scan's symbols

  JpegEncoder() { cinfo.err = InstallJpegErrors(err); }
  ~JpegEncoder() { jpeg_destroy_compress(&cinfo); }
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;
};

// What a frame is written as. grey: one component; rawData: the caller hands
// over YCbCr planes at the frame's sampling (jpeg_write_raw_data), else rows
// in inputSpace (jpeg_write_scanlines).
struct JpegFrameSetup {
  uint32_t width = 0;
  uint32_t height = 0;
  bool grey = false;
  bool rawData = false;
  J_COLOR_SPACE inputSpace = JCS_EXT_BGR;
  int quality = 75;
  const std::vector<JpegMarkerSegment>* segments = nullptr;
  const std::vector<uint8_t>* icc = nullptr;  // written when it fits in the markers
};

// Creates the compression, its headers into e.encoded and its scan into
// e.entropy, and starts the frame: after it the samples follow, then
// jpeg_finish_compress. Runs inside the caller's setjmp scope (jpeg_glue.h):
// an error jumps back there.
void StartJpegFrame(JpegEncoder& e, const JpegFrameSetup& frame);

// Writes the finished file of e to out with Huffman tables fitted to it;
// false when out takes fewer bytes (its own state then tells why) or memory
// ran out.
bool WriteFinishedJpeg(JpegEncoder& e, CxFile& out);
