/*
 * Rebuilds an animated GIF: frames are loaded one at a time from the path, transformed, held in
 * memory and encoded together in one call at the end. Each frame's delay, transparency and
 * disposal are read before the transform and put back after it. The properties of the whole
 * animation come from a separate decode and go to the encoder. On failure bytes stays empty, while
 * framesDone and incomplete tell how far the loop came.
 */
#include "animated_gif.h"

#include <algorithm>
#include <memory>

#include "codecs/cx_image_gif.h"
#include "image/cx_image.h"
#include "image/pixel_limit.h"
#include "image_transform.h"

namespace {

// What a frame's load tells about its place in the animation. Rotating and
// resampling replace the pixel data, so these are given back afterwards.
struct FrameFacts {
  uint32_t delay = 0;
  int32_t transIndex = -1;
  RgbQuad transColor;
  int32_t disposal = -1;
};

FrameFacts ReadFacts(const CxImage& frame) {
  FrameFacts facts;
  facts.delay = frame.GetFrameDelay();
  facts.transIndex = frame.GetTransIndex();
  facts.transColor = frame.GetTransColor();
  facts.transColor.rgbReserved = 0;
  facts.disposal = frame.GetDisposalMethod();
  return facts;
}

void GiveBackFacts(CxImage& frame, const FrameFacts& facts) {
  frame.SetFrameDelay(facts.delay);
  frame.SetTransIndex(facts.transIndex);
  frame.SetTransColor(facts.transColor);
  frame.SetDisposalMethod(facts.disposal);
}

// The animation's own properties, read from a decode of its first frame.
struct AnimationProperties {
  std::string comment;
  int32_t loops = -1;
  int32_t disposal = -1;
};

// A file that fails to open or decode here is not reported: the defaults are returned, an empty
// comment and -1 for loops and disposal.
AnimationProperties ReadProperties(const std::string& sourcePath) {
  AnimationProperties props;
  CxImageGIF codec;
  CxIOFile in;
  if (in.Open(sourcePath, "rb") && codec.Decode(in)) {
    props.comment = codec.GetComment();
    props.loops = codec.GetLoops();
    props.disposal = codec.GetDisposalMethod();
  }
  return props;
}

}  // namespace

AnimationResult ConvertAnimatedGif(const std::string& sourcePath, const ConversionOptions& options,
                                   int32_t frameCount) {
  AnimationResult result;
  const int32_t n = std::clamp(frameCount, 0, kMaxGifFrames);
  std::vector<std::unique_ptr<CxImage>> frames;
  frames.reserve(static_cast<size_t>(n));
  bool localColorMaps = false;
  uint32_t firstBpp = 0;
  bool failed = false;
  uint64_t pixelsHeld = 0;

  for (int32_t i = 0; i < n; ++i) {
    auto frame = std::make_unique<CxImage>(kFormatGif);
    frame->SetFrame(i);
    if (!frame->Load(sourcePath, kFormatGif)) {
      result.failure = FileFailure::FrameLoad;
      return result;
    }
    if (frame->IsIncomplete()) result.incomplete = true;
    const FrameFacts facts = ReadFacts(*frame);
    // Depths are compared as loaded, before TransformImage can change them: frames of 8, 8 and 4
    // bits set localColorMaps at the third.
    if (i == 0)
      firstBpp = frame->GetBpp();
    else if (frame->GetBpp() != firstBpp)
      localColorMaps = true;

    // A failed transform does not leave the loop: failed is handed on to the later frames, which
    // are still loaded and counted, and becomes the result only after the loop.
    TransformImage(*frame, options, EnlargeRule::IgnoreDontEnlarge, failed);
    // All frames are held at once: together they get the budget of one image.
    pixelsHeld += static_cast<uint64_t>(frame->GetWidth()) * frame->GetHeight();
    // The sizes summed are those after the transform, so enlarged frames use up the budget sooner:
    // 20 frames of 1000 x 500 count as 10,000,000 pixels.
    if (pixelsHeld > GetPixelLimit()) {
      result.failure = FileFailure::FrameLoad;
      return result;
    }
    GiveBackFacts(*frame, facts);
    frames.push_back(std::move(frame));
    ++result.framesDone;
  }
  if (failed) {
    result.failure = FileFailure::Transform;
    return result;
  }

  const AnimationProperties props = ReadProperties(sourcePath);
  CxImageGIF codec;
  codec.SetComment(props.comment);
  codec.SetLoops(props.loops);
  codec.SetDisposalMethod(props.disposal);
  // The table borrows its pointers from frames, which has to stay alive and unchanged until Encode
  // returns.
  std::vector<CxImage*> table;
  table.reserve(frames.size());
  for (const auto& frame : frames) table.push_back(frame.get());
  CxMemFile out;
  if (!codec.Encode(out, table.data(), static_cast<int>(table.size()), localColorMaps)) {
    result.failure = FileFailure::Encode;
    return result;
  }
  result.bytes = out.TakeBuffer();
  return result;
}
