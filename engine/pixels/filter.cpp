// Convolution with a square kernel, in place, one output row at a time.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/cx_image.h"
#include "image/pixel_rows.h"

namespace {

constexpr int32_t kMaxKernelSize = 15;
// Sums within this many values either side of zero are turned into bytes by
// a table; wider kernels divide per sample.
constexpr int64_t kMaxTableReach = 1 << 20;

// Turns kernel sums into bytes: sum / divisor + offset, clamped to 0..255.
class SumToByte {
 public:
  SumToByte(int64_t reach, int32_t divisor, int32_t offset) : m_divisor(divisor), m_offset(offset) {
    if (reach <= kMaxTableReach) {
      m_reach = static_cast<int32_t>(reach);
      m_table.resize(2 * static_cast<size_t>(reach) + 1);
      for (size_t i = 0; i < m_table.size(); ++i)
        m_table[i] = Compute(static_cast<int32_t>(i) - m_reach);
    }
  }

  void Convert(const int32_t* sums, size_t n, uint8_t* out) const {
    if (m_table.empty()) {
      for (size_t i = 0; i < n; ++i) out[i] = Compute(sums[i]);
      return;
    }
    const uint8_t* table = m_table.data() + m_reach;
    for (size_t i = 0; i < n; ++i) out[i] = table[sums[i]];
  }

 private:
  uint8_t Compute(int32_t sum) const {
    return static_cast<uint8_t>(std::clamp<int64_t>(int64_t{sum} / m_divisor + m_offset, 0, 255));
  }

  int32_t m_divisor, m_offset;
  int32_t m_reach = 0;
  std::vector<uint8_t> m_table;
};

// Copies of the source rows under the kernel, widened at both ends by
// repeating the border pixels, kept in a ring so the image can be written in
// place: row r is copied before output row r overwrites it and stays until
// no later output row needs it.
class PaddedRows {
 public:
  PaddedRows(uint32_t width, int32_t size) : m_width(width), m_size(size) {
    m_rowBytes = 3 * (static_cast<size_t>(width) + static_cast<size_t>(size) - 1);
    m_ring.resize(m_rowBytes * static_cast<size_t>(size));
    m_slotRow.assign(static_cast<size_t>(size), -1);
  }

  const uint8_t* Row(const CxImage& image, int64_t y) {
    const auto r = static_cast<uint32_t>(std::clamp<int64_t>(y, 0, image.GetHeight() - 1));
    const size_t slot = r % static_cast<uint32_t>(m_size);
    uint8_t* row = m_ring.data() + slot * m_rowBytes;
    if (m_slotRow[slot] != r) {
      m_slotRow[slot] = r;
      const int32_t left = (m_size - 1) / 2, right = m_size - 1 - left;
      const uint8_t* src = image.ScanLine(r);
      std::memcpy(row + 3 * static_cast<size_t>(left), src, 3 * static_cast<size_t>(m_width));
      for (int32_t i = 0; i < left; ++i) std::memcpy(row + 3 * i, src, 3);
      uint8_t* end = row + 3 * (static_cast<size_t>(left) + m_width);
      for (int32_t i = 0; i < right; ++i) std::memcpy(end + 3 * i, src + 3 * (m_width - 1), 3);
    }
    return row;
  }

 private:
  uint32_t m_width;
  int32_t m_size;
  size_t m_rowBytes = 0;
  std::vector<uint8_t> m_ring;
  std::vector<int64_t> m_slotRow;
};

struct Convolution {
  PaddedRows rows;
  SumToByte toByte;
  std::vector<int32_t> sums;
};

// Filters a 24-bit image in place; the kernel's first row applies to the
// rows above each pixel, its first column to the pixels on the left.
void Convolve(CxImage& image, const int32_t* kernel, int32_t size, Convolution& work) {
  const uint32_t w = image.GetWidth(), h = image.GetHeight();
  const size_t len = 3 * static_cast<size_t>(w);
  const int32_t above = (size - 1) / 2;
  for (uint32_t y = 0; y < h; ++y) {
    std::fill(work.sums.begin(), work.sums.end(), 0);
    for (int32_t ky = 0; ky < size; ++ky) {
      const uint8_t* row = work.rows.Row(image, int64_t{y} + ky - above);
      for (int32_t kx = 0; kx < size; ++kx) {
        const int32_t k = kernel[ky * size + kx];
        if (k == 0) continue;
        const uint8_t* p = row + 3 * static_cast<size_t>(kx);
        int32_t* sums = work.sums.data();
        for (size_t i = 0; i < len; ++i) sums[i] += k * p[i];
      }
    }
    work.toByte.Convert(work.sums.data(), len, image.ScanLine(y));
  }
}

}  // namespace

bool CxImage::Filter(const int32_t* kernel, int32_t kernelSize, int32_t divisor, int32_t offset) {
  if (!IsValid() || !kernel || kernelSize < 1 || kernelSize > kMaxKernelSize) return false;
  int64_t weight = 0;
  for (int32_t i = 0; i < kernelSize * kernelSize; ++i) weight += std::llabs(kernel[i]);
  const int64_t reach = weight * 255;
  if (reach > INT32_MAX) {
    SetLastError("filter kernel too large");
    return false;
  }
  return WithoutThrowing(*this, [&] {
    // Everything that can fail is allocated before the first pixel changes.
    Convolution work{PaddedRows(m_width, kernelSize),
                     SumToByte(reach, divisor == 0 ? 1 : divisor, offset),
                     std::vector<int32_t>(3 * static_cast<size_t>(m_width))};
    if (m_bpp <= 8 && !IncreaseBpp(24)) return false;
    Convolve(*this, kernel, kernelSize, work);
    return true;
  });
}
