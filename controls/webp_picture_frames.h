#pragma once

#include <cstddef>
#include <cstdint>

#include "picture_frames.h"

// WebP data through the engine's frame reader. Each frame of an animation
// is the whole canvas as libwebp composes it, shown for its own duration;
// when any frame has transparency, every frame is cleared off before the
// next (disposal 2), so that the canvas colour shows through rather than the
// frame before. All frames together get the pixel budget of one image: the
// frames before the first that would exceed it are kept, and so are the
// frames before a damaged one. A file of one frame is a single picture.
// False, with out empty, when no frame decodes or the canvas exceeds the
// pixel limit.
bool DecodeWebpPictureFrames(const uint8_t* data, size_t size, PictureFrames& out);
