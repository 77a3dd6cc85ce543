// The JPEG codec's signature test and header probe. Decoding is in
// jpeg_reader.cpp, encoding in jpeg_writer.cpp.
#include "codecs/jpeg_codec.h"

#include "codecs/jpeg_reader.h"

namespace {

// A progressive file is decoded from a buffer of all its DCT coefficients
// (64 of 2 bytes per block of each component), whatever the output scale.
uint64_t CoefficientBytes(const jpeg_decompress_struct& c) {
  if (!c.progressive_mode || c.max_h_samp_factor <= 0 || c.max_v_samp_factor <= 0) return 0;
  uint64_t blocks = 0;
  for (int i = 0; i < c.num_components; ++i) {
    const jpeg_component_info& comp = c.comp_info[i];
    const uint64_t across =
        (uint64_t{c.image_width} * comp.h_samp_factor + 8ull * c.max_h_samp_factor - 1) /
        (8ull * c.max_h_samp_factor);
    const uint64_t down =
        (uint64_t{c.image_height} * comp.v_samp_factor + 8ull * c.max_v_samp_factor - 1) /
        (8ull * c.max_v_samp_factor);
    blocks += across * down;
  }
  return blocks * 64 * sizeof(JCOEF);
}

}  // namespace

bool SniffJpeg(const uint8_t* head, size_t size) {
  return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

bool ProbeJpeg(CxFile& in, ImageHeader& header) {
  JpegDecoder d;
  JpegOutput out{};
  if (!ReadJpegHeader(d, in, false) || !ChooseJpegOutput(d.cinfo.jpeg_color_space, out))
    return false;
  header.width = d.cinfo.image_width;
  header.height = d.cinfo.image_height;
  header.bpp = out.bpp;
  header.numFrames = 1;
  header.orientation = d.orientation;
  header.decoderBytes = CoefficientBytes(d.cinfo);
  header.sampling = SamplingOf(d.cinfo);
  header.rows = RowDecoding::AnyScale;
  return true;
}
