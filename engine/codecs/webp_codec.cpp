// The WebP codec's signature test and header probe. Decoding is in
// webp_reader.cpp, encoding in webp_writer.cpp.
#include "codecs/webp_codec.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <vector>

namespace {

// Enough for the RIFF header, a VP8X chunk and an ANIM chunk, or the frame
// header of a simple file; the demuxer counts the frames whose headers lie
// within it.
constexpr size_t kProbeBytes = 64 * 1024;

}  // namespace

bool SniffWebp(const uint8_t* head, size_t size) {
  // RIFF container (WebP container specification): "RIFF", size, "WEBP".
  return size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0;
}

bool ProbeWebp(CxFile& in, ImageHeader& header) {
  std::vector<uint8_t> head(kProbeBytes);
  head.resize(in.Read(head.data(), 1, head.size()));
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(head.data(), head.size(), &features) != VP8_STATUS_OK) return false;
  const WebPData data{head.data(), head.size()};
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  WebPDemuxer* demux = WebPDemuxPartial(&data, &state);
  if (!demux) return false;
  header.width = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
  header.height = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
  header.numFrames = static_cast<int32_t>(WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT));
  WebPDemuxDelete(demux);
  if (header.numFrames < 1) header.numFrames = 1;
  header.bpp = 24;
  return header.width > 0 && header.height > 0;
}
