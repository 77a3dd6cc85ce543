#include "codecs/jpeg_encoder.h"

#include <algorithm>
#include <vector>

#include "codecs/jpeg_codec.h"

namespace {

// jpeg_write_icc_profile splits a profile into at most 255 APP2 markers.
constexpr size_t kMaxIccBytes = 255u * 65519u;

// Tables, frame and scan headers, the JFIF segment.
constexpr size_t kHeaderBytes = 4096;

// The headers' expected size: the segments and the tables.
size_t ExpectedHeaderBytes(const JpegFrameSetup& frame) {
  uint64_t bytes = kHeaderBytes;
  if (frame.icc) bytes += frame.icc->size();
  if (frame.segments)
    for (const JpegMarkerSegment& segment : *frame.segments) bytes += 4 + segment.payload.size();
  return static_cast<size_t>(bytes);
}

}  // namespace

void StartJpegFrame(JpegEncoder& e, const JpegFrameSetup& frame) {
  jpeg_compress_struct& c = e.cinfo;
  jpeg_create_compress(&c);
  AttachJpegMemoryDestination(&c, e.encoded, ExpectedHeaderBytes(frame));
  c.image_width = frame.width;
  c.image_height = frame.height;
  c.input_components = frame.grey ? 1 : 3;
  c.in_color_space = frame.grey ? JCS_GRAYSCALE : frame.inputSpace;
  jpeg_set_defaults(&c);  // YCbCr with 4:2:0 subsampling for colour, baseline
  const int quality = std::max(1, frame.quality);
  jpeg_set_quality(&c, quality, TRUE);
  // At high qualities halving the chroma would cost more than the quantiser.
  if (JpegKeepsFullChroma(quality)) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
  // The Huffman tables are fitted by our entropy encoder: libjpeg would
  // keep every coefficient of the image to fit them.
  c.optimize_coding = FALSE;
  c.raw_data_in = frame.rawData ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  InstallFittedEntropy(&c, e.entropy);
  if (frame.segments)
    for (const JpegMarkerSegment& segment : *frame.segments)
      jpeg_write_marker(&c, segment.marker, segment.payload.data(),
                        static_cast<unsigned int>(segment.payload.size()));
  if (frame.icc && !frame.icc->empty() && frame.icc->size() <= kMaxIccBytes)
    jpeg_write_icc_profile(&c, frame.icc->data(), static_cast<unsigned int>(frame.icc->size()));
}

bool WriteFinishedJpeg(JpegEncoder& e, CxFile& out) {
  std::vector<uint8_t> file;
  if (!AssembleFittedJpeg(e.entropy, e.encoded.bytes, file)) return false;
  return out.Write(file.data(), 1, file.size()) == file.size();
}
