// Resampling with a separable Lanczos-3 filter in fixed point.
//
// Each output row is made in two steps: a vertical pass blends the source rows
// under the filter into one row, and a horizontal pass filters that row into
// the output row, so no intermediate image is kept. Images with
// transparency are resampled as premultiplied B, G, R, A, so the colour of
// transparent pixels does not bleed into edges.
#include "pixels/resample.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/cx_image.h"
#include "image/pixel_rows.h"
#include "pixels/resample_kernels.h"

namespace {

// The source rows in the working layout. Plain 24-bit rows of a whole frame
// are used where they lie; other rows are converted row by row into a ring
// that holds the widest filter window (windows only move down, so each row
// is read and converted once).
class SourceRows {
 public:
  SourceRows(ImageRows& source, uint32_t channels, uint32_t window)
      : m_source(source), m_reader(source.Facts(), source.Width()), m_channels(channels) {
    m_direct =
        channels == 3 && source.Facts().GetBpp() == 24 && source.RowsTogether(0) >= source.Height();
    if (!m_direct) {
      m_rowBytes = static_cast<size_t>(source.Width()) * channels;
      m_ring.resize(m_rowBytes * window);
      m_slotRow.assign(window, UINT32_MAX);
    }
  }

  const uint8_t* Row(uint32_t y) {
    if (m_direct) return m_source.Row(y);
    const size_t slot = y % m_slotRow.size();
    uint8_t* row = m_ring.data() + slot * m_rowBytes;
    if (m_slotRow[slot] != y) {
      m_slotRow[slot] = y;
      Convert(y, row);
    }
    return row;
  }

 private:
  void Convert(uint32_t y, uint8_t* row) {
    const uint8_t* source = m_source.Row(y);
    if (m_channels == 3) {
      m_reader.Bgr(source, row);
      return;
    }
    m_reader.Bgra(source, m_source.AlphaRow(y), row);
    for (size_t i = 0; i < m_rowBytes; i += 4) {
      const int a = row[i + 3];
      for (size_t c = 0; c < 3; ++c)
        row[i + c] = static_cast<uint8_t>((row[i + c] * a + 127) / 255);
    }
  }

  ImageRows& m_source;
  RowReader m_reader;
  uint32_t m_channels;
  bool m_direct = false;
  size_t m_rowBytes = 0;
  std::vector<uint8_t> m_ring;
  std::vector<uint32_t> m_slotRow;
};

// Writes filtered 4-byte pixels as a row of the 24-bit output: plain colour,
// or, when premultiplied with alpha, colour and the alpha plane's row.
void StoreRow(const uint8_t* pixels, uint32_t width, bool premultiplied, uint8_t* bgr,
              uint8_t* alpha) {
  for (uint32_t x = 0; x < width; ++x, pixels += 4, bgr += 3) {
    if (!premultiplied) {
      std::memcpy(bgr, pixels, 3);
      continue;
    }
    alpha[x] = pixels[3];
    for (int c = 0; c < 3; ++c) bgr[c] = Unpremultiply(pixels[c], pixels[3]);
  }
}

// Output columns and rows whose filter taps are made at once: the taps of a
// very wide or tall output are made a stretch at a time.
constexpr uint32_t kStretch = 2048;

// The horizontal taps of one stretch of output columns, and the source
// columns they read, blended first by the vertical pass.
struct ColumnStretch {
  uint32_t x0 = 0;
  FilterTaps taps;
  size_t offset = 0;  // of the first source column read, in bytes
  size_t len = 0;     // the bytes of the source columns read
};

ColumnStretch MakeColumnStretch(uint32_t srcWidth, uint32_t dstWidth, uint32_t x0,
                                uint32_t channels) {
  ColumnStretch s;
  s.x0 = x0;
  const uint32_t nx = std::min(kStretch, dstWidth - x0);
  s.taps = ComputeTaps(srcWidth, dstWidth, x0, nx);
  uint32_t spanBegin = srcWidth, spanEnd = 0;
  for (uint32_t i = 0; i < nx; ++i) {
    spanBegin = std::min(spanBegin, s.taps.first[i]);
    spanEnd = std::max(spanEnd, s.taps.first[i] + s.taps.count[i]);
  }
  for (uint32_t& first : s.taps.first) first -= spanBegin;
  s.offset = static_cast<size_t>(spanBegin) * channels;
  s.len = static_cast<size_t>(spanEnd - spanBegin) * channels;
  return s;
}

}  // namespace

struct ResampledRows::Work {
  Work(ImageRows& source, uint32_t width, uint32_t height)
      : transparent(RowReader(source.Facts(), source.Width()).HasTransparency()),
        channels(transparent ? 4 : 3),
        srcHeight(source.Height()),
        dstHeight(height),
        window(MaxTapCount(source.Height(), height)),
        rows(source, channels, window),
        windowRows(window) {
    size_t widest = 0;
    for (uint32_t x0 = 0; x0 < width; x0 += kStretch) {
      columns.push_back(MakeColumnStretch(source.Width(), width, x0, channels));
      widest = std::max(widest, columns.back().len);
    }
    // The horizontal pass reads a little past the last pixel (BlendPixels).
    blended.resize(widest + 8);
    filtered.resize(4 * static_cast<size_t>(std::min(kStretch, width)));
    row.resize(3 * static_cast<size_t>(width));
    if (transparent) alpha.resize(width);
  }

  void Make(uint32_t y, uint8_t* bgr, uint8_t* alphaRow) {
    if (!rowTapsValid || y < rowTapsFirst || y >= rowTapsFirst + kStretch) {
      rowTapsFirst = y / kStretch * kStretch;
      rowTaps = ComputeTaps(srcHeight, dstHeight, rowTapsFirst,
                            std::min(kStretch, dstHeight - rowTapsFirst));
      rowTapsValid = true;
    }
    const uint32_t j = y - rowTapsFirst;
    const uint32_t n = rowTaps.count[j];
    for (const ColumnStretch& s : columns) {
      for (uint32_t k = 0; k < n; ++k) windowRows[k] = rows.Row(rowTaps.first[j] + k) + s.offset;
      BlendRows(windowRows.data(), rowTaps.WeightsOf(j), n, s.len, blended.data());
      BlendPixels(blended.data(), channels, s.taps, filtered.data());
      StoreRow(filtered.data(), static_cast<uint32_t>(s.taps.first.size()), transparent,
               bgr + 3 * static_cast<size_t>(s.x0), alphaRow ? alphaRow + s.x0 : nullptr);
    }
  }

  bool transparent;
  uint32_t channels;
  uint32_t srcHeight;
  uint32_t dstHeight;
  uint32_t window;
  SourceRows rows;
  std::vector<const uint8_t*> windowRows;
  std::vector<ColumnStretch> columns;
  FilterTaps rowTaps;
  uint32_t rowTapsFirst = 0;
  bool rowTapsValid = false;
  std::vector<uint8_t> blended, filtered;
  std::vector<uint8_t> row, alpha;  // the row last asked for
  uint32_t made = UINT32_MAX;
};

ResampledRows::ResampledRows(ImageRows& source, const CxImage& facts, uint32_t width,
                             uint32_t height)
    : ImageRows(facts, width, height), m_work(std::make_unique<Work>(source, width, height)) {}

ResampledRows::~ResampledRows() = default;

void ResampledRows::MakeRow(uint32_t y, uint8_t* bgr, uint8_t* alpha) {
  m_work->Make(y, bgr, m_work->transparent ? alpha : nullptr);
}

const uint8_t* ResampledRows::Row(uint32_t y) {
  if (y >= Height()) return nullptr;
  Work& w = *m_work;
  if (w.made != y) {
    w.Make(y, w.row.data(), w.transparent ? w.alpha.data() : nullptr);
    w.made = y;
  }
  return w.row.data();
}

const uint8_t* ResampledRows::AlphaRow(uint32_t y) {
  if (!m_work->transparent || !Row(y)) return nullptr;
  return m_work->alpha.data();
}

uint64_t ResampledRowsBytes(uint32_t srcWidth, uint32_t srcHeight, uint32_t dstWidth,
                            uint32_t dstHeight) {
  constexpr uint64_t kPixelBytes = 4;
  // Weights of two bytes per tap, and no output has more taps than this.
  const uint64_t columnTaps = MaxTapCount(srcWidth, dstWidth);
  const uint64_t window = MaxTapCount(srcHeight, dstHeight);
  const uint64_t rowTaps = uint64_t{std::min(kStretch, dstHeight)} * window;
  return kPixelBytes * (window * srcWidth + srcWidth + 3 * uint64_t{dstWidth}) +
         2 * (uint64_t{dstWidth} * columnTaps + rowTaps);
}

bool ResampleInto(const CxImage& image, uint32_t dstWidth, uint32_t dstHeight, CxImage& out) {
  if (!out.Create(dstWidth, dstHeight, 24)) return false;
  if (RowReader(image).HasTransparency()) out.AlphaCreate();
  FrameRows source(image);
  ResampledRows rows(source, out, dstWidth, dstHeight);
  for (uint32_t y = 0; y < dstHeight; ++y) rows.MakeRow(y, out.ScanLine(y), out.AlphaScanLine(y));
  return true;
}

// mode selects nothing: every call uses the one filter above.
bool CxImage::Resample(int32_t newWidth, int32_t newHeight, int /*mode*/) {
  if (!IsValid() || newWidth <= 0 || newHeight <= 0) return false;
  CxImage out;
  bool keyed = false;
  const bool ok = WithoutThrowing(*this, [&] {
    keyed = RowReader(*this).HasKey();
    return ResampleInto(*this, static_cast<uint32_t>(newWidth), static_cast<uint32_t>(newHeight),
                        out);
  });
  if (!ok) {
    if (!out.GetLastError().empty()) SetLastError(out.GetLastError());
    return false;
  }
  // Palette indices and transparent keys mean nothing in new 24-bit pixels;
  // transparency now lives in the alpha plane.
  if (m_bpp <= 8 || keyed) m_transIndex = -1;
  TakePixelsFrom(out);
  return true;
}
