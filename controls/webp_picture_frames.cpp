/*
 * Turns WebP bytes into Qt pictures. The reader works on its own copy of the data and hands out
 * canvases in order, and each is converted into a QImage that owns its pixels. The number of
 * frames to take is settled before the loop, so the loop keeps no running pixel total.
 * Transparency is gathered over the loop and applied after it, because one transparent frame
 * changes the disposal of them all.
 */
#include "webp_picture_frames.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "codecs/webp_animation.h"
#include "image/pixel_limit.h"

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the frames' pixel order assumes little-endian");

namespace {

constexpr int32_t kClearedOff = 2;  // GIF disposal: restore to background

bool IsOpaque(const uint8_t* bgra, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i)
    if (bgra[4 * i + 3] != 255) return false;
  return true;
}

}  // namespace

bool DecodeWebpPictureFrames(const uint8_t* data, size_t size, PictureFrames& out) {
  out = PictureFrames{};
  WebpFrameReader reader;
  std::string error;
  if (!reader.Open(std::vector<uint8_t>(data, data + size), error)) return false;
  // The reader refuses a canvas beyond the pixel limit, so a frame fits.
  const int width = static_cast<int>(reader.Width());
  const int height = static_cast<int>(reader.Height());
  const uint64_t framePixels = uint64_t{reader.Width()} * reader.Height();
  // Whole frames within the budget: if the limit were 100,000,000 pixels, a 4000 x 3000 canvas
  // would give 100,000,000 / 12,000,000 = 8.
  const uint64_t fitting = GetPixelLimit() / framePixels;
  const int count =
      static_cast<int>(std::min<uint64_t>({static_cast<uint64_t>(std::max(reader.FrameCount(), 0)),
                                           static_cast<uint64_t>(kMaxAnimationFrames), fitting}));
  bool transparent = false;
  for (int i = 0; i < count; ++i) {
    const uint8_t* bgra = nullptr;
    uint32_t ms = 0;
    if (!reader.NextCanvas(bgra, ms)) break;
    const bool opaque = IsOpaque(bgra, framePixels);
    // Blue, green, red, alpha bytes are ARGB32 words on little-endian
    // machines; the conversion copies them out of the reader's canvas.
    const QImage lent(bgra, width, height, width * 4, QImage::Format_ARGB32);
    QImage picture =
        lent.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) break;
    transparent |= !opaque;
    AnimationFrame frame;
    frame.picture = std::move(picture);
    frame.width = width;
    frame.height = height;
    // A duration above INT32_MAX would turn negative in the signed field, so it is capped.
    frame.durationMs = static_cast<int32_t>(std::min<uint32_t>(ms, INT32_MAX));
    out.frames.push_back(std::move(frame));
  }
  if (out.frames.empty()) {
    out = PictureFrames{};
    return false;
  }
  out.size = QSize(width, height);
  // This asks for the file's own count, not the frames decoded: an animation that lost all but one
  // frame stays in frames and keeps its duration.
  if (reader.FrameCount() == 1) {
    out.single = std::move(out.frames.front().picture);
    out.frames.clear();
  } else if (transparent) {
    for (AnimationFrame& frame : out.frames) frame.disposal = kClearedOff;
  }
  return true;
}
