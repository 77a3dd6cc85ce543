#include "picture_frames.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "codecs/gif_blocks.h"
#include "codecs/webp_codec.h"
#include "image/pixel_limit.h"
#include "image/qt_image_reader.h"
#include "webp_picture_frames.h"

namespace {

constexpr unsigned kMostDecodeThreads = 8;

// Runs work(i) for every i below count on a few threads, the calling one
// among them. The threads share only the atomic next index; work(i) must
// touch nothing that work(j) touches.
template <typename Work>
void ForEachInParallel(size_t count, const Work& work) {
  const size_t threads = std::min<size_t>(
      {count, std::clamp(std::thread::hardware_concurrency(), 1u, kMostDecodeThreads)});
  std::atomic<size_t> next{0};
  const auto run = [&] {
    for (size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the others do the work
    }
  }
  run();
  for (std::thread& helper : helpers) helper.join();
}

// The frames to decode, in order: those with pixels, up to the first that
// would take the pixels decoded beyond the budget. A frame is charged before
// it is decoded, so a frame that fails still counts.
std::vector<GifFrameBlock> FramesWithinBudget(GifBlockWalker& walker) {
  const uint64_t budget = GetPixelLimit();
  uint64_t pixels = 0;
  std::vector<GifFrameBlock> frames;
  GifFrameBlock block;
  walker.Rewind();
  for (int taken = 0; taken < kMaxAnimationFrames && walker.LocateFrame(block); ++taken) {
    if (!block.hasImage) continue;  // plain text: no pixels for a reader
    const uint64_t framePixels =
        static_cast<uint64_t>(block.width) * static_cast<uint64_t>(block.height);
    if (framePixels == 0) continue;
    if (framePixels > budget - pixels) break;
    pixels += framePixels;
    frames.push_back(block);
  }
  return frames;
}

// Each frame is decoded on its own, as a stand-alone GIF of the frame's size.
bool DecodeAnimation(GifBlockWalker& walker, PictureFrames& out) {
  const std::vector<GifFrameBlock> blocks = FramesWithinBudget(walker);
  std::vector<QImage> pictures(blocks.size());
  ForEachInParallel(blocks.size(), [&](size_t i) {
    GifFrameBlock block = blocks[i];
    walker.CutOut(block);
    PlaceFrameAtOrigin(block);
    QImage picture = ReadQImage(block.bytes.data(), block.bytes.size(), "gif");
    picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32);
    pictures[i] = std::move(picture);
  });
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (pictures[i].isNull()) continue;  // left out of the animation
    const GifFrameBlock& b = blocks[i];
    out.frames.push_back(AnimationFrame{std::move(pictures[i]), b.left, b.top, b.width, b.height,
                                        b.delay, b.disposal});
  }
  return !out.frames.empty();
}

}  // namespace

bool DecodePictureFrames(const uint8_t* data, size_t size, PictureFrames& out) {
  out = PictureFrames{};
  if (!data || size == 0) return false;
  if (SniffWebp(data, size)) return DecodeWebpPictureFrames(data, size, out);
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
