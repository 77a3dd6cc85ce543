#pragma once

#include <cstdint>
#include <vector>

#include "image/image_turn.h"
#include "pixels/plane_mapping.h"

// Halves a full-resolution chroma plane both ways as libjpeg's encoder does
// (its h2v2 downsampling): each 2 x 2 block of samples averaged, with a
// rounding bias of 1 and 2 in turn along each row of the output, and the
// last column or row paired with itself where a side is odd. The blocks and
// the bias follow the grid of the picture as the given turn leaves it, so
// that turning the halved plane gives what halving the turned plane would:
// a side the turn runs backwards is paired from its far end. Rows arrive one
// at a time, top to bottom; one caller, one thread.
class ChromaHalver {
 public:
  // width x height: the full plane; out: the halved one, (width + 1) / 2 x
  // (height + 1) / 2 samples. Allocates a few rows; may throw std::bad_alloc.
  ChromaHalver(uint32_t width, uint32_t height, ImageTurn turn, PixelPlane out);

  // Takes row y of the full plane (width samples), rows in order.
  void AddRow(uint32_t y, const uint8_t* row);

 private:
  // Copies a row into buffer with its edge samples repeated on either side.
  void Pad(const uint8_t* row, std::vector<uint8_t>& buffer) const;
  void Emit(const std::vector<uint8_t>& top, const std::vector<uint8_t>& bottom, uint32_t y);

  uint32_t m_width;
  uint32_t m_height;
  uint32_t m_halfWidth;
  uint32_t m_columnShift;  // 1 when columns pair from the right end of an odd width
  uint32_t m_rowShift;     // 1 when rows pair from the bottom of an odd height
  PixelPlane m_out;
  std::vector<uint8_t> m_bias[2];  // by the parity of the output row
  std::vector<uint8_t> m_first;    // the first row of a pair, padded
  std::vector<uint8_t> m_second;
  std::vector<uint16_t> m_sums;  // of the two rows, column by column
};
