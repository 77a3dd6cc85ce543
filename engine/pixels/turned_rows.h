#pragma once

#include <cstdint>
#include <vector>

#include "image/cx_image.h"
#include "image/image_rows.h"
#include "image/image_turn.h"

// The rows of an image as a turn would leave it, made from the unturned
// pixels a band of kBandRows rows at a time, so a writer encodes a quarter
// turn without a turned copy of the frame: the band costs kBandRows rows of
// the turned picture (and of its alpha plane). The image must stay
// unchanged while the rows are read; one reader, one thread.
class TurnedRows final : public ImageRows {
 public:
  static constexpr uint32_t kBandRows = 64;

  // Allocates the band; may throw std::bad_alloc.
  TurnedRows(const CxImage& image, ImageTurn turn);

  const uint8_t* Row(uint32_t y) override;
  const uint8_t* AlphaRow(uint32_t y) override;
  uint32_t RowsTogether(uint32_t y) const override;

 private:
  void FillBand(uint32_t first);

  ImageTurn m_turn;
  size_t m_rowBytes;  // a turned row, padded to 4 bytes as the image's rows are
  uint32_t m_bandFirst = 0;
  bool m_filled = false;
  std::vector<uint8_t> m_band;
  std::vector<uint8_t> m_alphaBand;
  std::vector<uint8_t> m_indices;  // one turned row of packed pixels, a byte each
};
