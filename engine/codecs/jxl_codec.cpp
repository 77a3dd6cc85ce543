// The JPEG XL codec's signature test and header probe. Decoding is in
// jxl_reader.cpp.
#include "codecs/jxl_codec.h"

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>

#include <vector>

#include "image/orientation.h"

namespace {

// The basic information sits in the first bytes of the codestream; the
// input grows by this much until it is found.
constexpr size_t kProbeChunk = 16 * 1024;

}  // namespace

bool SniffJxl(const uint8_t* head, size_t size) {
  const JxlSignature signature = JxlSignatureCheck(head, size);
  return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

bool ProbeJxl(CxFile& in, ImageHeader& header) {
  const JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
  JxlDecoder* d = decoder.get();
  if (!d || JxlDecoderSubscribeEvents(d, JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS ||
      JxlDecoderSetKeepOrientation(d, JXL_TRUE) != JXL_DEC_SUCCESS)
    return false;
  std::vector<uint8_t> input;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(d);
    if (status == JXL_DEC_BASIC_INFO) break;
    if (status != JXL_DEC_NEED_MORE_INPUT) return false;
    // Keep what the decoder has not taken yet and add the next chunk.
    const size_t unused = JxlDecoderReleaseInput(d);
    input.erase(input.begin(), input.end() - static_cast<std::ptrdiff_t>(unused));
    const size_t kept = input.size();
    input.resize(kept + kProbeChunk);
    input.resize(kept + in.Read(input.data() + kept, 1, kProbeChunk));
    if (input.size() == kept) return false;  // the file ended first
    if (JxlDecoderSetInput(d, input.data(), input.size()) != JXL_DEC_SUCCESS) return false;
  }
  JxlBasicInfo info;
  if (JxlDecoderGetBasicInfo(d, &info) != JXL_DEC_SUCCESS) return false;
  header.width = info.xsize;
  header.height = info.ysize;
  header.bpp = info.num_color_channels == 1 ? 8 : 24;
  header.numFrames = 1;
  header.orientation = ValidOrientation(info.orientation);
  return header.width > 0 && header.height > 0;
}
