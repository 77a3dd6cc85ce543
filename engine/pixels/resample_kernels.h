#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The inner loops of resampling, in fixed point: weights are signed 16-bit
// numbers with kWeightBits fraction bits; each result is rounded and clamped
// to 0..255. Every kernel has a plain C++ form and, where the processor
// offers it (SSE2), a vector form that gives the same bytes.

constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;

// The Lanczos-3 filter taps of output positions along one axis: the first
// source position, the number of taps, and stride weights per output (zero
// beyond the count) that sum to exactly kWeightOne, so flat areas stay flat.
// On downscales the filter is widened by the shrink factor. stride is even
// and exceeds every count, so taps may be read in pairs.
struct FilterTaps {
  std::vector<uint32_t> first;
  std::vector<uint32_t> count;
  std::vector<int16_t> weights;
  uint32_t stride = 0;

  const int16_t* WeightsOf(uint32_t i) const {
    return weights.data() + static_cast<size_t>(i) * stride;
  }
};

// The taps of the count outputs from begin on, of dstSize outputs made from
// srcSize inputs (both at least 1). May throw std::bad_alloc.
FilterTaps ComputeTaps(uint32_t srcSize, uint32_t dstSize, uint32_t begin, uint32_t count);
// No output of that axis has more taps than this.
uint32_t MaxTapCount(uint32_t srcSize, uint32_t dstSize);

// out[i] = the weighted sum of rows[k][i] over k < n, for i < len.
void BlendRows(const uint8_t* const* rows, const int16_t* weights, uint32_t n, size_t len,
               uint8_t* out);
void BlendRowsPortable(const uint8_t* const* rows, const int16_t* weights, uint32_t n, size_t len,
                       uint8_t* out);

// Filters one row of pixels of 3 or 4 bytes (channels) along its length into
// taps.first.size() output pixels of 4 bytes each; with 3 channels the fourth
// output byte has no meaning. The input must be readable for 4 bytes past
// the end of the last pixel a tap reaches.
void BlendPixels(const uint8_t* in, uint32_t channels, const FilterTaps& taps, uint8_t* out);
void BlendPixelsPortable(const uint8_t* in, uint32_t channels, const FilterTaps& taps,
                         uint8_t* out);
