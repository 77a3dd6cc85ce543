/*
 * Decodes one frame of a GIF with its animation facts, and encodes an array of images as one
 * animated GIF. Encoding checks every frame first, then quantises the 24-bit ones together, since
 * they may share a palette, and merges the results with the palette frames in their original
 * order. The logical screen grows as frames are placed, so the writer runs only after the last
 * one.
 */
#include "codecs/cx_image_gif.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "codecs/gif_reader.h"
#include "codecs/gif_writer.h"
#include "pixels/gif_frame_quantiser.h"

namespace {

constexpr int kMaxFrames = 512;

bool IsEncodableFrame(const CxImage* frame) {
  if (!frame || !frame->IsValid()) return false;
  const uint32_t bpp = frame->GetBpp();
  return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24;
}

// Keeps only the address of the indices, so quantised must stay where it is until the writer has
// finished with data.
void UseQuantised(const QuantisedFrame& quantised, GifFrameData& data) {
  data.indices = &quantised.indices;
  data.table = quantised.table;
  data.transIndex = quantised.transIndex;
}

// Sets the frame's offsets and grows the logical screen to hold it; false
// when the frame lies outside the 65535 x 65535 screen GIF can describe.
bool PlaceOnScreen(const CxImage& frame, GifFrameData& data, GifStreamData& file) {
  // Summed in 64 bits so that a large offset cannot wrap past the test. An offset of 65000 with a
  // width of 600 gives 65600 and is refused; what passes fits the 16-bit casts below.
  const int64_t right = static_cast<int64_t>(frame.GetXOffset()) + frame.GetWidth();
  const int64_t bottom = static_cast<int64_t>(frame.GetYOffset()) + frame.GetHeight();
  if (frame.GetXOffset() < 0 || frame.GetYOffset() < 0 || right > 0xFFFF || bottom > 0xFFFF)
    return false;
  data.left = static_cast<uint16_t>(frame.GetXOffset());
  data.top = static_cast<uint16_t>(frame.GetYOffset());
  file.screenWidth = std::max(file.screenWidth, static_cast<uint16_t>(right));
  file.screenHeight = std::max(file.screenHeight, static_cast<uint16_t>(bottom));
  return true;
}

}  // namespace

bool CxImageGIF::Decode(CxFile& stream) {
  Destroy();
  // Reset before reading, so a failed decode leaves no comment or loop count from an earlier file.
  m_comment.clear();
  m_loops = -1;
  GifFileFacts facts;
  std::string error;
  if (!ReadGif(stream, GetFrame(), this, facts, error)) {
    Destroy();
    SetLastError(error);
    return false;
  }
  SetType(kFormatGif);
  SetComment(std::move(facts.comment));
  SetLoops(facts.loops);
  SetLastError({});
  return true;
}

bool CxImageGIF::Encode(CxFile& stream, CxImage* const* frames, int count, bool localColorMaps) {
  auto fail = [this](std::string why) {
    SetLastError(std::move(why));
    return false;
  };
  if (!frames || count < 1 || count > kMaxFrames)
    return fail("GIF: an animation holds 1 to 512 frames");
  const std::vector<const CxImage*> all(frames, frames + count);
  if (!std::all_of(all.begin(), all.end(), IsEncodableFrame))
    return fail("GIF: a frame is empty or of an unsupported depth");

  std::vector<const CxImage*> trueColour;
  std::copy_if(all.begin(), all.end(), std::back_inserter(trueColour),
               [](const CxImage* f) { return f->GetBpp() == 24; });
  std::vector<QuantisedFrame> quantised;
  if (!QuantiseFrames(trueColour, !localColorMaps, quantised))
    return fail("GIF: cannot reduce the colours of a frame");

  GifStreamData file;
  std::vector<GifFrameData> out(all.size());
  // Advances only on 24-bit frames. It relies on quantised holding one result for each entry of
  // trueColour, in the same order.
  auto nextQuantised = quantised.begin();
  for (size_t i = 0; i < all.size(); ++i) {
    const CxImage& frame = *all[i];
    GifFrameData& data = out[i];
    if (frame.GetBpp() == 24)
      UseQuantised(*nextQuantised++, data);
    else
      UsePaletteImage(frame, data);
    UseFrameTiming(frame, GetDisposalMethod(), data);
    if (!PlaceOnScreen(frame, data, file))
      return fail("GIF: a frame lies outside the 65535 x 65535 screen");
    data.writeControl = true;
    // Frames on the first frame's table share it as the global table.
    data.localTable = localColorMaps || data.table != out[0].table;
  }
  // The first frame's table becomes the global one in both modes. That frame was compared with
  // itself above, so it gets a local table only when localColorMaps asks for it.
  file.globalTable = out[0].table;
  file.loops = m_loops;
  file.comment = m_comment;
  std::string error;
  // fail returns false, so the result is the writer's own, with its error recorded on failure.
  return WriteGif(stream, file, out, error) || fail(error);
}
