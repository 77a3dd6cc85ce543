#include "codecs/jpeg_encoder.h"

#include <algorithm>

namespace {

// jpeg_write_icc_profile splits a profile into at most 255 APP2 markers.
constexpr size_t kMaxIccBytes = 255u * 65519u;

}  // namespace

void StartJpegFrame(JpegEncoder& e, CxFile& out, const JpegFrameSetup& frame) {
  jpeg_compress_struct& c = e.cinfo;
  jpeg_create_compress(&c);
  AttachJpegDestination(&c, e.destination, out);
  c.image_width = frame.width;
  c.image_height = frame.height;
  c.input_components = frame.grey ? 1 : 3;
  c.in_color_space = frame.grey ? JCS_GRAYSCALE : frame.inputSpace;
  jpeg_set_defaults(&c);  // YCbCr with 4:2:0 subsampling for colour, baseline
  const int quality = std::max(1, frame.quality);
  jpeg_set_quality(&c, quality, TRUE);
  // At high qualities halving the chroma would cost more than the quantiser.
  if (JpegKeepsFullChroma(quality)) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
  // Huffman tables fitted to the image: a few per cent smaller for the
  // same pixels, at the price of a second pass over the coefficients.
  c.optimize_coding = TRUE;
  c.raw_data_in = frame.rawData ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  if (frame.segments)
    for (const JpegMarkerSegment& segment : *frame.segments)
      jpeg_write_marker(&c, segment.marker, segment.payload.data(),
                        static_cast<unsigned int>(segment.payload.size()));
  if (frame.icc && !frame.icc->empty() && frame.icc->size() <= kMaxIccBytes)
    jpeg_write_icc_profile(&c, frame.icc->data(), static_cast<unsigned int>(frame.icc->size()));
}
