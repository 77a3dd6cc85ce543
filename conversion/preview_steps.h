#pragma once

#include <cstdint>
#include <string>

#include "animated_gif.h"
#include "codecs/codec.h"
#include "conversion_options.h"
#include "image/cx_image.h"
#include "image_transform.h"

// What the settings preview does to a picture before it is shown: the
// conversion's own steps, so that the preview shows the pixels a run writes
// to a lossless format. Rotation, resize and watermark run as in a run;
// "禁止放大" and sharpening are left out, images smaller than the target are
// enlarged, and nothing is prepared for the output format or saved.
//
// Holds its own copy of the options and of the watermark font and never
// changes, so one object may serve several threads at once.
class PreviewSteps {
 public:
  explicit PreviewSteps(const ConversionOptions& options);
  PreviewSteps(const PreviewSteps&) = delete;
  PreviewSteps& operator=(const PreviewSteps&) = delete;

  // A multi-frame GIF or WebP stays animated when the output is GIF or
  // WebP: the format is "gif", "webp" or the source's own.
  bool KeepsAnimation() const;

  // The least size a still with this header may be decoded at, as a run
  // decodes it (a JPEG shrunk on load to the resize target); (0, 0) for the
  // full size.
  PixelSize DecodeSize(const ImageHeader& header) const;

  // The still decoded from path, as a run transforms it: colours matched to
  // an output format without colour profiles, then rotation, resize from
  // the picture's full size and the watermark. A failing step leaves the
  // picture as far as it got.
  void ApplyToStill(CxImage& image, const std::string& path) const;

  // The animation at path (a GIF or WebP, as sourceType says) converted
  // into the output's GIF or WebP bytes in memory, as a run converts it (at
  // most kMaxGifFrames frames).
  AnimationResult ConvertAnimation(const std::string& path, uint32_t sourceType,
                                   int32_t frameCount) const;

 private:
  LogFont m_font;
  ConversionOptions m_options;  // its watermark font is m_font
};
