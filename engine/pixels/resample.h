#pragma once

#include <cstdint>
#include <memory>

#include "image/image_rows.h"

class CxImage;

// Makes out a 24-bit copy of source resampled to exactly width x height
// (both at least 1), with an alpha plane when source has an alpha plane or a
// transparent index or colour. Only the pixels are set; out has none of the
// source's other facts. False when out cannot be created; may throw
// std::bad_alloc.
bool ResampleInto(const CxImage& image, uint32_t dstWidth, uint32_t dstHeight, CxImage& out);

// The rows of source resampled to width x height (both at least 1), each
// made when it is asked for from a window of source rows, so neither
// picture is held whole: the source's rows are read once, top to bottom.
// facts describes the result: 24 bits, with an alpha plane when the source
// has transparency (as ResampleInto makes it). Rows are asked for top to
// bottom; one reader, one thread. The constructor allocates the window and
// the filter taps and may throw std::bad_alloc.
// The bytes ResampledRows holds for a source of srcWidth x srcHeight made
// into dstWidth x dstHeight: the window of converted source rows, the filter
// taps and the row buffers, at four bytes a pixel.
uint64_t ResampledRowsBytes(uint32_t srcWidth, uint32_t srcHeight, uint32_t dstWidth,
                            uint32_t dstHeight);

class ResampledRows final : public ImageRows {
 public:
  ResampledRows(ImageRows& source, const CxImage& facts, uint32_t width, uint32_t height);
  ~ResampledRows() override;

  const uint8_t* Row(uint32_t y) override;
  const uint8_t* AlphaRow(uint32_t y) override;
  uint32_t RowsTogether(uint32_t /*y*/) const override { return 1; }

  // Makes row y into bgr (3 * width bytes) and, with transparency, alpha
  // (width bytes).
  void MakeRow(uint32_t y, uint8_t* bgr, uint8_t* alpha);

 private:
  struct Work;
  std::unique_ptr<Work> m_work;
};
