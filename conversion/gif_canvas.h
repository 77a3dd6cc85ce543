#pragma once

#include <cstdint>

#include "image/cx_image.h"

// The logical screen of a GIF animation as a viewer shows it, frame after
// frame: each frame drawn at its offset over what the previous frames left
// (its transparent pixels let the canvas show through), after the previous
// frame's disposal (GIF89a, section 23: 2 restores its rectangle to the
// background, here transparent; 3 restores what lay under it). The canvas
// starts transparent. One thread at a time.
class GifCanvas {
 public:
  // False when the pixel limit refuses the screen.
  bool Begin(uint32_t width, uint32_t height);
  // Draws the next frame (as the GIF decoder delivers it: its own rectangle,
  // offset, disposal and transparent index) and copies the canvas into
  // shown: 24 bits with an alpha plane.
  bool Compose(const CxImage& frame, CxImage& shown);

 private:
  struct Rect {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
  };
  void Dispose();

  CxImage m_canvas;
  CxImage m_saved;  // what lay under a frame with disposal 3
  Rect m_last;      // the previous frame's rectangle, clipped to the screen
  int32_t m_lastDisposal = 0;
};
