#pragma once

#include <cstdint>
#include <cstdlib>

#include "codecs/codec.h"
#include "codecs/jpeg_glue.h"

// One decompression. The destructor releases what libjpeg allocated, whether
// decoding ended normally or by an error exit.
struct JpegDecoder {
  jpeg_decompress_struct cinfo{};
  JpegErrorManager err{};
  JpegSource source{};
  jpeg_progress_mgr progress{};
  JOCTET* icc = nullptr;  // malloc'ed by jpeg_read_icc_profile
  unsigned int iccLength = 0;
  uint8_t orientation = 1;  // from the EXIF block, when there is one

  JpegDecoder() { cinfo.err = InstallJpegErrors(err); }
  ~JpegDecoder() {
    jpeg_destroy_decompress(&cinfo);
    std::free(icc);
  }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;
};

// What the decoder delivers for a file's colour space: grey as 8 bits with a
// grey palette, everything else as 24 bits (CMYK and YCCK are read as CMYK
// and converted here).
struct JpegOutput {
  uint32_t bpp;
  J_COLOR_SPACE space;
};

bool ChooseJpegOutput(J_COLOR_SPACE fileSpace, JpegOutput& out);

// How the file read so far stores its samples (jpeg_planes.h takes the
// planes of grey, 4:4:4 and 4:2:0 files).
StoredSampling SamplingOf(const jpeg_decompress_struct& c);

// Reads the markers up to the first scan; the APP1 markers are kept for the
// orientation tag. keepIcc: also collect the APP2 markers and assemble the
// ICC profile.
bool ReadJpegHeader(JpegDecoder& d, CxFile& in, bool keepIcc);
