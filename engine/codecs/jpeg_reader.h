#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "codecs/codec.h"
#include "codecs/jpeg_glue.h"
#include "pixels/cmyk_to_srgb.h"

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

// A decompression readied for its pixels, shared by the frame decoder and
// the row decoder: the size and depth it delivers, the colour profile the
// pixels are in, and the CMYK converter when the file holds CMYK. Not
// movable once prepared (libjpeg keeps pointers into it).
struct JpegPixels {
  JpegDecoder d;
  uint32_t width = 0;  // the output size, after the DCT scale
  uint32_t height = 0;
  uint32_t bpp = 0;
  std::vector<uint8_t> profile;
  std::unique_ptr<CmykToSrgb> cmyk;
  std::vector<JSAMPLE> cmykRow;  // one row of CMYK samples, for cmyk
};

// Reads the header from in and readies the decoder for the request: the
// output colour space, the DCT scale (JpegScaleNumerator) and the CMYK
// conversion. False with error set when the file is refused.
bool PrepareJpegPixels(JpegPixels& p, CxFile& in, const DecodeRequest& request, std::string& error);
// Gives image, created at p.bpp, the file's facts: original size,
// orientation tag and the colour profile of its pixels.
void SetJpegFacts(const JpegPixels& p, CxImage& image);
// Starts decompressing (a progressive file is read here, every scan).
bool StartJpegPixels(JpegPixels& p);
// Decodes the next rows into rows[0] .. rows[count - 1] (count at most
// kJpegRowsPerCall), each p.width pixels at p.bpp; returns the rows
// decoded, 0 on an error. A CMYK file gives one row a call.
JDIMENSION ReadJpegRows(JpegPixels& p, JSAMPROW* rows, JDIMENSION count);
// Reads up to the end marker once every row is decoded.
bool FinishJpegPixels(JpegPixels& p);
// The reason of the last failure.
std::string JpegError(const JpegPixels& p);
