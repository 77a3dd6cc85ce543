#pragma once

#include <cstdint>
#include <string>

#include "animated_gif.h"
#include "conversion_options.h"

// Animations between GIF and WebP. GIF to GIF keeps its own frame-by-frame
// path (animated_gif.h); an animated WebP written as GIF or WebP, and an
// animated GIF written as WebP, go through whole frames: each frame as the
// animation shows it (composed on the canvas), transformed like a frame of a
// GIF animation ("do not enlarge" ignored), with its delay and the loop
// count kept.

// True when a multi-frame source of sourceType stays animated as outputType
// on this path.
bool AnimatesThroughFrames(uint32_t sourceType, uint32_t outputType);

// Converts the first frameCount frames (at most kMaxGifFrames) into the
// output in memory. A GIF output gets one local colour map per frame, each
// frame replacing the one before (disposal 2); a WebP output is lossy at the
// set quality (95 with a watermark), with the first frame's profile and, when
// keepMetadata, the source's EXIF and XMP.
AnimationResult ConvertThroughFrames(const std::string& sourcePath, uint32_t sourceType,
                                     uint32_t outputType, const ConversionOptions& options,
                                     int32_t frameCount);

// Converts a multi-frame source of sourceType into outputType by the path
// that pair takes: GIF to GIF frame by frame (ConvertAnimatedGif), anything
// else through whole frames.
AnimationResult ConvertAnimationFile(const std::string& sourcePath, uint32_t sourceType,
                                     uint32_t outputType, const ConversionOptions& options,
                                     int32_t frameCount);
