#pragma once

#include <cstdint>
#include <vector>

#include "image/cx_image.h"
#include "image/image_rows.h"

// The last steps before the writer (PrepareForOutput, then FitOutputProfile)
// made on rows a band at a time: each band of source rows becomes a small
// image with the source's facts, on which the frame path's own steps run.
// Those steps work pixel by pixel and decide from the facts alone
// (transparency, palette, profile) for the formats whose writers take rows,
// so the bands come out as the frame would. Facts() is the source's facts
// so prepared. Rows are asked for top to bottom; one reader, one thread.
class PreparedRows final : public ImageRows {
 public:
  static constexpr uint32_t kBandRows = 16;

  // facts: the source's facts, prepared as the bands will be
  // (PrepareOutputFacts); may throw std::bad_alloc.
  PreparedRows(ImageRows& source, const CxImage& facts, uint32_t outputType, int32_t quality);

  const uint8_t* Row(uint32_t y) override;
  const uint8_t* AlphaRow(uint32_t y) override;
  uint32_t RowsTogether(uint32_t y) const override;
  // Whether a band could not be made (memory ran out): its rows came out
  // blank.
  bool Failed() const { return m_failed; }

 private:
  bool FillBand(uint32_t first);

  ImageRows& m_source;
  uint32_t m_outputType;
  int32_t m_quality;
  CxImage m_band;
  uint32_t m_bandFirst = 0;
  bool m_filled = false;
  bool m_failed = false;
  std::vector<uint8_t> m_blank;  // served when a band cannot be made
};

// The frame path's steps before the writer run on facts, a 1 x 1 stand-in
// of the picture.
void PrepareOutputFacts(CxImage& facts, uint32_t outputType, int32_t quality);
