#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include <QImage>
#include <QRect>

#include "colour_ref.h"

// One playable frame of an animation.
struct AnimationFrame {
  QImage picture;  // the frame's own pixels, its rectangle's size
  // Position and size on the canvas, from the image descriptor.
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t delay = -1;    // hundredths of a second; -1 without a graphic control extension
  int32_t disposal = 0;  // GIF disposal method; 0 without a graphic control extension
  // For sources that time their frames in milliseconds (WebP): the frame's
  // duration; -1 when delay times it.
  int32_t durationMs = -1;

  QRect Rect() const { return QRect(left, top, width, height); }
  int ShowMilliseconds() const;
};

// How long a frame shows: its delay in hundredths of a second, or 100 ms when
// the delay is below 5 (which takes in frames without a delay, -1).
int FrameShowMilliseconds(int32_t delay);
// How long a frame timed in milliseconds shows: its duration, or 100 ms for
// 10 ms or less, as browsers play such frames (a frame of 0 ms would leave
// the player no pause at all).
int DurationShowMilliseconds(int32_t durationMs);

// The off-screen picture an animation is drawn into. `lock` guards `image`
// and `background`; hold it for each render, fill or copy.
struct AnimationCanvas {
  std::mutex lock;
  QImage image;                      // picture pixels, Format_RGB32
  ColorRef background = 0x00FFFFFF;  // what fills clear the canvas to
};

// The playing of an animation (at least one frame), one step at a time,
// without a thread or a clock, so that each step can be checked on the
// canvas. The frames and the canvas are borrowed; the frames must not change
// while the stepper is used. The stepper itself is used by one thread at a
// time.
//
// A player calls Begin once, then in turn RenderFrame, waits for
// ShowMilliseconds, and Advance. Stopping between any two steps and starting
// again with Begin carries on where it stopped.
class AnimationStepper {
 public:
  AnimationStepper(const std::vector<AnimationFrame>& frames, AnimationCanvas& canvas)
      : m_frames(frames), m_canvas(canvas) {}

  // Applies the current frame's disposal once, as a start after a stop needs
  // (a frame stopped during its delay is taken off again).
  void Begin();
  // Draws the current frame at its place; a frame with disposal 3 first
  // keeps what lies under it. False when nothing was drawn.
  bool RenderFrame();
  int ShowMilliseconds() const { return Current().ShowMilliseconds(); }
  // Disposes the current frame (2: its rectangle in the background colour; 3:
  // what was under it put back) and moves to the next; after the last frame
  // the whole canvas is cleared to the background colour.
  void Advance();

  size_t FrameIndex() const { return m_index; }

 private:
  const AnimationFrame& Current() const { return m_frames[m_index]; }
  QRect ClippedRect(const AnimationFrame& frame) const;
  void Dispose();

  const std::vector<AnimationFrame>& m_frames;
  AnimationCanvas& m_canvas;
  size_t m_index = 0;
  QImage m_saveArea;  // the canvas under a frame with disposal 3
  QRect m_saveRect;
};
