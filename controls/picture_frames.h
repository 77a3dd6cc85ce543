#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QSize>

#include "animation_stepper.h"

// The most frames taken from one animation (also counting those left out).
// Real animations have a few thousand at most; the cap bounds the work and
// the bookkeeping of a hostile file made of millions of tiny frames.
inline constexpr int kMaxAnimationFrames = 100000;

// What a picture's bytes decode to, ready to be shown.
struct PictureFrames {
  QSize size;          // of the canvas, in pixels
  bool isGif = false;  // GIF87a or GIF89a data
  // An animation (a GIF or WebP with two or more frames): each frame that
  // decoded, in order (one alone when only one of them decoded or fitted the
  // pixel budget).
  std::vector<AnimationFrame> frames;
  // Anything else (a one-frame GIF or WebP included): the picture at its own
  // size.
  QImage single;
};

// Decodes a picture without Qt's own player. WebP goes through the engine's
// WebP reader (webp_picture_frames.h); anything else through Qt's image
// readers. Data that is not a GIF, or a GIF of one frame, is one picture. A
// GIF animation is cut into one stand-alone GIF per frame and each is decoded
// on its own; frames that cannot be decoded, plain text and zero-sized
// frames are left out. All frames together get the pixel budget of one
// image (the pixel limit): the frames before the first that would exceed it
// are kept. False, with out empty, when nothing can be shown or the canvas
// would exceed the pixel limit. Pure: a function of the bytes and the pixel
// limit.
bool DecodePictureFrames(const uint8_t* data, size_t size, PictureFrames& out);
