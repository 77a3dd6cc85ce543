#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion_options.h"
#include "file_failure.h"

// Frames beyond this many are dropped.
inline constexpr int32_t kMaxGifFrames = 512;

struct AnimationResult {
  FileFailure failure = FileFailure::None;
  int framesDone = 0;          // frames loaded and transformed (one status step each)
  bool incomplete = false;     // a frame was cut short or damaged (CxImage::IsIncomplete)
  std::vector<uint8_t> bytes;  // the encoded animation when failure is None
};

// Converts a multi-frame GIF into a new animated GIF in memory: each of the
// first frameCount frames (at most kMaxGifFrames) is loaded on its own and
// goes through TransformImage ("do not enlarge" ignored) and gets its delay,
// transparent colour and disposal method back; the output keeps the source's
// comment, loop count and disposal method, with local colour maps when the
// frames' depths differ. A frame that fails to load ends the frame loop, and
// so does a frame that takes the pixels of all frames held beyond the pixel
// limit of one image; a failed transform skips the pixel steps of the
// remaining frames.
AnimationResult ConvertAnimatedGif(const std::string& sourcePath, const ConversionOptions& options,
                                   int32_t frameCount);
