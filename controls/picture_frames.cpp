#include "picture_frames.h"

#include "codecs/gif_blocks.h"
#include "image/pixel_limit.h"
#include "image/qt_image_reader.h"

namespace {

bool DecodeAnimation(GifBlockWalker& walker, PictureFrames& out) {
  const uint64_t budget = GetPixelLimit();
  uint64_t pixels = 0;
  GifFrameBlock block;
  walker.Rewind();
  for (int taken = 0; taken < kMaxAnimationFrames && walker.ExtractFrame(block); ++taken) {
    if (!block.hasImage) continue;
    const uint64_t framePixels =
        static_cast<uint64_t>(block.width) * static_cast<uint64_t>(block.height);
    if (framePixels == 0) continue;
    if (framePixels > budget - pixels) break;
    // Charged before decoding: a frame that fails still cost its decode.
    pixels += framePixels;
    PlaceFrameAtOrigin(block);
    QImage picture = ReadQImage(block.bytes.data(), block.bytes.size(), "gif");
    if (picture.isNull()) continue;
    picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32);
    out.frames.push_back(AnimationFrame{std::move(picture), block.left, block.top, block.width,
                                        block.height, block.delay, block.disposal});
  }
  return !out.frames.empty();
}

}  // namespace

bool DecodePictureFrames(const uint8_t* data, size_t size, PictureFrames& out) {
  out = PictureFrames{};
  if (!data || size == 0) return false;
  if (!HasGifSignature(data, size)) {
    out.single = ReadQImage(data, size);
    out.size = out.single.size();
    if (out.single.isNull()) out = PictureFrames{};
    return !out.single.isNull();
  }
  out.isGif = true;
  GifBlockWalker walker(data, size);
  out.size = QSize(static_cast<int>(walker.ScreenWidth()), static_cast<int>(walker.ScreenHeight()));
  bool shown = false;
  if (IsImageSizeAllowed(walker.ScreenWidth(), walker.ScreenHeight())) {
    const int frames = walker.CountFrames(2);
    if (frames == 1) {
      out.single = ReadQImage(data, size, "gif");
      shown = !out.single.isNull();
    } else if (frames == 2) {
      shown = DecodeAnimation(walker, out);
    }
  }
  if (!shown) out = PictureFrames{};
  return shown;
}
