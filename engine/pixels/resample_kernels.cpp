/*
 * Computes fixed-point Lanczos-3 filter taps for one axis and applies them to bytes. ComputeTaps
 * gives each output position a first source position, a count and a run of integer weights.
 * BlendRows then uses one such run to merge several rows into one, while BlendPixels walks all
 * outputs along a single row. Both sum weight times byte, add half a unit, shift and clamp. With
 * SSE2 they take taps in pairs, which relies on the even stride and the zero weights ComputeTaps
 * leaves after each run.
 */
#include "pixels/resample_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QV_RESAMPLE_SSE2 1
#endif

namespace {

// Half a unit, 8192, added before the shift so that results round to nearest instead of down.
constexpr int32_t kRounding = kWeightOne / 2;
constexpr double kLobes = 3.0;

// The product sinc(x) * sinc(x / 3), cut off at three lobes. Zero is handled apart because the
// formula would divide 0 by 0. The value is negative between 1 and 2 (about -0.135 at 1.5), so
// weighted sums can fall below 0 or rise above 255.
double Lanczos(double x) {
  x = std::abs(x);
  if (x < 1e-12) return 1.0;
  if (x >= kLobes) return 0.0;
  const double px = std::numbers::pi * x;
  return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// A sum of 1646592 is 100.5 units: adding 8192 and shifting by 14 gives 101. The clamp catches the
// under- and overshoot that negative weights cause.
uint8_t ToByte(int32_t sum) {
  return static_cast<uint8_t>(std::clamp((sum + kRounding) >> kWeightBits, 0, 255));
}

// Scales weights[0, n) to fixed point with an exact sum of kWeightOne.
void Quantise(const double* weights, uint32_t n, int16_t* out) {
  // Dividing by the sum makes up for taps cut off at the picture's edges; it must not be zero.
  double sum = 0;
  for (uint32_t k = 0; k < n; ++k) sum += weights[k];
  int32_t total = 0;
  uint32_t largest = 0;
  for (uint32_t k = 0; k < n; ++k) {
    const long v = std::clamp<long>(std::lround(weights[k] / sum * kWeightOne), -32768, 32767);
    out[k] = static_cast<int16_t>(v);
    total += out[k];
    if (out[k] > out[largest]) largest = k;
  }
  // Rounding each weight alone can miss the exact total, so the largest tap takes the difference,
  // where it shows least. Three equal weights round to 5461 each, 16383 in all, and the first
  // becomes 5462.
  out[largest] = static_cast<int16_t>(out[largest] + (kWeightOne - total));
}

#if QV_RESAMPLE_SSE2
// Two 16-bit weights side by side, as _mm_madd_epi16 pairs them.
__m128i WeightPair(int16_t w0, int16_t w1) {
  // The casts through uint16_t stop a negative w0 from sign-extending over the half that holds w1.
  return _mm_set1_epi32(
      static_cast<int32_t>(static_cast<uint16_t>(w0)) |
      static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(w1)) << 16));
}

// Sixteen 32-bit sums (the rounding already added) to bytes: shifted and
// clamped by saturation, as ToByte does.
__m128i SumsToBytes(__m128i s0, __m128i s1, __m128i s2, __m128i s3) {
  const __m128i lo =
      _mm_packs_epi32(_mm_srai_epi32(s0, kWeightBits), _mm_srai_epi32(s1, kWeightBits));
  const __m128i hi =
      _mm_packs_epi32(_mm_srai_epi32(s2, kWeightBits), _mm_srai_epi32(s3, kWeightBits));
  return _mm_packus_epi16(lo, hi);
}

// Copied through memcpy because pixel addresses need not be aligned to four bytes.
uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
#endif

}  // namespace

// For 100 to 50 the support is 6, giving min(100, 12 + 2) = 14; any upscale from 8 or more inputs
// gives 8.
uint32_t MaxTapCount(uint32_t srcSize, uint32_t dstSize) {
  const double support = kLobes * std::max(static_cast<double>(srcSize) / dstSize, 1.0);
  return static_cast<uint32_t>(std::min<double>(srcSize, std::ceil(2 * support) + 2));
}

FilterTaps ComputeTaps(uint32_t srcSize, uint32_t dstSize, uint32_t begin, uint32_t count) {
  const double scale = static_cast<double>(srcSize) / dstSize;
  // An upscale keeps the filter at its natural width of three source pixels each side; only a
  // downscale widens it.
  const double filterScale = std::max(scale, 1.0);
  const double support = kLobes * filterScale;
  const uint32_t widest = MaxTapCount(srcSize, dstSize);
  FilterTaps taps;
  // Rounds to an even number at least one above widest: 14 gives 16 and 13 gives 14. The spare
  // slot is what a paired read of an odd last tap lands on.
  taps.stride = (widest + 2) & ~1u;
  taps.first.resize(count);
  taps.count.resize(count);
  taps.weights.assign(static_cast<size_t>(count) * taps.stride, 0);
  std::vector<double> w(taps.stride);
  for (uint32_t i = 0; i < count; ++i) {
    // Pixel centres sit at half-integer positions on both axes. Beyond the
    // outermost source centres (only on upscales) the border pixel is
    // repeated rather than extrapolated, which would overshoot.
    const double centre = std::clamp((begin + i + 0.5) * scale, 0.5, srcSize - 0.5);
    // For 100 to 50, output 10 has its centre at 21 and its support at 6, so lo is 15, hi is 27
    // and n is 12. The clamps keep the window inside the source and at least one tap wide.
    const auto lo =
        static_cast<uint32_t>(std::clamp(std::floor(centre - support), 0.0, srcSize - 1.0));
    const auto hi =
        static_cast<uint32_t>(std::clamp(std::ceil(centre + support), lo + 1.0, 1.0 * srcSize));
    const uint32_t n = std::min(hi - lo, widest);
    for (uint32_t k = 0; k < n; ++k) w[k] = Lanczos((lo + k + 0.5 - centre) / filterScale);
    int16_t* iw = taps.weights.data() + static_cast<size_t>(i) * taps.stride;
    Quantise(w.data(), n, iw);
    // Drop zero weights at both ends (all but one tap at scale 1).
    uint32_t from = 0, to = n;
    while (from + 1 < to && iw[from] == 0) ++from;
    while (to - 1 > from && iw[to - 1] == 0) --to;
    // Moves the kept weights to the front to match the raised first position, then clears what the
    // move left behind, since paired reads need zeros past the count. At scale 1, output 10 starts
    // with 7 taps from position 7 and ends with one tap at 10.
    if (from > 0) {
      std::memmove(iw, iw + from, (to - from) * sizeof(int16_t));
      std::fill(iw + (to - from), iw + n, int16_t{0});
    }
    taps.first[i] = lo + from;
    taps.count[i] = to - from;
  }
  return taps;
}

namespace {

// Starts at begin so that the vector loop can leave its last few bytes to this one.
void BlendRowsFrom(size_t begin, const uint8_t* const* rows, const int16_t* weights, uint32_t n,
                   size_t len, uint8_t* out) {
  for (size_t i = begin; i < len; ++i) {
    int32_t sum = 0;
    for (uint32_t k = 0; k < n; ++k) sum += weights[k] * rows[k][i];
    out[i] = ToByte(sum);
  }
}

}  // namespace

void BlendRowsPortable(const uint8_t* const* rows, const int16_t* weights, uint32_t n, size_t len,
                       uint8_t* out) {
  BlendRowsFrom(0, rows, weights, n, len, out);
}

void BlendRows(const uint8_t* const* rows, const int16_t* weights, uint32_t n, size_t len,
               uint8_t* out) {
  size_t i = 0;
#if QV_RESAMPLE_SSE2
  // Sixteen bytes at a time, the sums kept in registers over all taps; rows
  // are taken in pairs, their bytes interleaved so one multiply-add applies
  // both weights.
  const __m128i zero = _mm_setzero_si128();
  const __m128i rounding = _mm_set1_epi32(kRounding);
  // Runs only while 16 whole bytes remain. With len 35 it handles bytes 0 to 31, and the plain
  // loop after it does the last three.
  for (; i + 16 <= len; i += 16) {
    __m128i s0 = rounding, s1 = rounding, s2 = rounding, s3 = rounding;
    const auto add = [&](__m128i a, __m128i b, __m128i w) {
      // Interleaving gives a0 b0 a1 b1 and so on; widened to 16 bits, each pair becomes a * w0 + b
      // * w1 in one 32-bit lane.
      const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
      s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
      s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
      s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
      s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
    };
    uint32_t k = 0;
    for (; k + 1 < n; k += 2)
      add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i)),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i)),
          WeightPair(weights[k], weights[k + 1]));
    // An odd last row is paired with zeros, so no row pointer past n is read.
    if (k < n)
      add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i)), zero,
          WeightPair(weights[k], 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), SumsToBytes(s0, s1, s2, s3));
  }
#endif
  BlendRowsFrom(i, rows, weights, n, len, out);
}

void BlendPixelsPortable(const uint8_t* in, uint32_t channels, const FilterTaps& taps,
                         uint8_t* out) {
  const auto dstSize = static_cast<uint32_t>(taps.first.size());
  for (uint32_t x = 0; x < dstSize; ++x, out += 4) {
    const uint8_t* p = in + static_cast<size_t>(taps.first[x]) * channels;
    const int16_t* w = taps.WeightsOf(x);
    int32_t sum[4] = {};
    for (uint32_t k = 0; k < taps.count[x]; ++k, p += channels)
      for (uint32_t c = 0; c < channels; ++c) sum[c] += w[k] * p[c];
    // With 3 channels the fourth sum stays 0, so the fourth byte written is 0.
    for (uint32_t c = 0; c < 4; ++c) out[c] = ToByte(sum[c]);
  }
}

void BlendPixels(const uint8_t* in, uint32_t channels, const FilterTaps& taps, uint8_t* out) {
#if QV_RESAMPLE_SSE2
  // One pixel's 3 or 4 bytes fill the four lanes (with 3 channels the fourth
  // lane holds a neighbour's byte, which is never used); taps go in pairs.
  const __m128i zero = _mm_setzero_si128();
  const __m128i rounding = _mm_set1_epi32(kRounding);
  const auto dstSize = static_cast<uint32_t>(taps.first.size());
  for (uint32_t x = 0; x < dstSize; ++x, out += 4) {
    const uint8_t* p = in + static_cast<size_t>(taps.first[x]) * channels;
    const int16_t* w = taps.WeightsOf(x);
    __m128i sum = rounding;
    // Takes taps k and k + 1. When k is the last tap, the second weight is the zero after the run,
    // and the second load is why the input must be readable 4 bytes past the last pixel.
    const auto add = [&](uint32_t k) {
      const uint8_t* q = p + static_cast<size_t>(k) * channels;
      const __m128i a = _mm_cvtsi32_si128(static_cast<int>(Load32(q)));
      const __m128i b = _mm_cvtsi32_si128(static_cast<int>(Load32(q + channels)));
      const __m128i ab = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, b), zero);
      return _mm_madd_epi16(ab, WeightPair(w[k], w[k + 1]));
    };
    const uint32_t n = taps.count[x];
    uint32_t k = 0;
    // Four taps a turn, then up to two pairs for the rest: 7 taps go as 0 to 3, then 4 and 5, then
    // 6 with a zero weight.
    for (; k + 3 < n; k += 4) sum = _mm_add_epi32(sum, _mm_add_epi32(add(k), add(k + 2)));
    if (k < n) sum = _mm_add_epi32(sum, add(k));
    if (k + 2 < n) sum = _mm_add_epi32(sum, add(k + 2));
    const __m128i bytes = SumsToBytes(sum, zero, zero, zero);
    const auto packed = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
    std::memcpy(out, &packed, 4);
  }
#else
  BlendPixelsPortable(in, channels, taps, out);
#endif
}
