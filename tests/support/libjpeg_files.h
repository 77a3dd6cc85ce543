#pragma once

// JPEG files as other programs write them: made with libjpeg directly.

#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <functional>
#include <vector>

#include <jpeglib.h>

// Interleaved samples: 1 (grey), 3 (RGB) or 4 (CMYK) components a pixel.
struct JpegSamples {
  uint32_t width = 0;
  uint32_t height = 0;
  int components = 3;
  std::vector<JSAMPLE> data;
};

struct LibjpegOptions {
  J_COLOR_SPACE space = JCS_YCbCr;  // colour space stored in the file
  bool adobe = true;                // Adobe marker on CMYK and YCCK files
  bool progressive = false;
  bool arithmetic = false;  // arithmetic instead of Huffman coding
  bool fullChroma = false;  // 4:4:4 instead of 4:2:0
  bool optimize = false;    // Huffman tables fitted by libjpeg
  int restartRows = 0;
  int quality = 95;
  int bigMarkers = 0;             // APP1 markers of 65000 bytes before the image
  std::vector<uint8_t> icc = {};  // an embedded ICC profile
  // Called right after jpeg_start_compress, for example to replace a module.
  std::function<void(j_compress_ptr)> afterStart = {};
};

std::vector<uint8_t> WriteJpegWithLibjpeg(const JpegSamples& samples,
                                          const LibjpegOptions& options);

// The same set-up with our entropy encoder (jpeg_fitted_entropy.h) in
// place of libjpeg's: the file with its fitted tables, empty when our
// encoder refuses it.
std::vector<uint8_t> WriteJpegWithFittedEntropy(const JpegSamples& samples, LibjpegOptions options);

// libjpeg-turbo's own reading of a file, through its memory source, which
// ends data cut short with a made-up end marker: R, G, B (or grey) samples,
// empty when libjpeg refuses the file.
JpegSamples DecodeJpegWithLibjpeg(const std::vector<uint8_t>& bytes);
