#pragma once

#include <cstdint>
#include <optional>

#include "codecs/codec.h"
#include "conversion_options.h"
#include "image_transform.h"
#include "source_file.h"

// How one file will be prepared and what that holds at its peak, planned
// from a cheap look at its header before its pixels are read.
struct PreparationPlan {
  uint32_t outputType = 0;
  // Nothing changes the pixels and the format stays: the file is copied
  // (and decoded at the smallest size only to prove it readable).
  bool copy = false;
  // Converted a band of rows at a time, holding no frame
  // (stream_still_image.h); the preparer may still fall back to the frame.
  bool streams = false;
  std::optional<ImageHeader> header;  // the stored size; when it could be read
  // The least size to decode at (stored orientation); (0, 0): full size.
  PixelSize leastDecodeSize;
  // A JPEG turned through its YCbCr planes (turned_jpeg.h), not a frame.
  bool turnsJpegPlanes = false;
  uint64_t bytes = 0;  // decoded pixels, working buffers and bytes in flight
};

// Probes the source and plans its preparation by the options. A source whose
// header cannot be read is planned at a small size: its decoder refuses it
// before allocating much.
PreparationPlan PlanPreparation(const SourceFile& source, const ConversionOptions& options);
