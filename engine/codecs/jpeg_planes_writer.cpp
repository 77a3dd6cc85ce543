// Encoding turned planes through libjpeg's raw data input: each band of
// kBandLumaRows rows (a few iMCU rows, so that a quarter turn reads whole
// cache lines of the unturned planes) is mapped from the unturned planes
// (plane_mapping.h) and padded to whole blocks by repeating its last column
// and row, as libjpeg pads the rows it converts itself.
#include <algorithm>
#include <cstring>
#include <new>

#include "codecs/jpeg_encoder.h"
#include "codecs/jpeg_planes.h"
#include "pixels/icc_profile.h"
#include "pixels/plane_mapping.h"

namespace {

constexpr int kBandLumaRows = 64;  // the tile of MapPlane

// One component's band: the turned plane's rows of a few iMCU rows.
struct TurnedBand {
  const SamplePlane* plane = nullptr;
  uint32_t width = 0;  // the turned plane's
  uint32_t height = 0;
  int rowsPerPass = 0;  // v_samp_factor * DCTSIZE
  int rows = 0;         // a band's: kBandLumaRows / max_v_samp_factor
  size_t stride = 0;    // whole blocks
  uint8_t* samples = nullptr;
};

void FillBand(const TurnedBand& b, ImageTurn turn, uint32_t first) {
  const auto rows = static_cast<uint32_t>(b.rows);
  const uint32_t filled = std::min(rows, b.height - first);
  const PlaneMapping m = BandMappingOf(turn, b.plane->width, b.plane->height, first);
  MapPlane<1>({b.plane->samples.get(), static_cast<ptrdiff_t>(b.plane->stride)},
              {b.samples, static_cast<ptrdiff_t>(b.stride)}, b.width, filled, m);
  for (uint32_t r = 0; r < filled; ++r) {
    uint8_t* row = b.samples + r * b.stride;
    std::memset(row + b.width, row[b.width - 1], b.stride - b.width);
  }
  for (uint32_t r = filled; r < rows; ++r)
    std::memcpy(b.samples + r * b.stride, b.samples + (filled - 1) * b.stride, b.stride);
}

// Holds no locals with destructors (jpeg_glue.h).
bool EncodeBands(JpegEncoder& e, const JpegFrameSetup& frame, TurnedBand* bands, int count,
                 ImageTurn turn) {
  if (setjmp(e.err.jump)) return false;
  StartJpegFrame(e, frame);
  jpeg_compress_struct& c = e.cinfo;
  for (int ci = 0; ci < count; ++ci)
    if (c.comp_info[ci].v_samp_factor * DCTSIZE != bands[ci].rowsPerPass ||
        size_t{c.comp_info[ci].width_in_blocks} * DCTSIZE != bands[ci].stride)
      JpegFail(reinterpret_cast<j_common_ptr>(&c), "unexpected sampling");
  JSAMPROW rows[3][kBandLumaRows];
  JSAMPARRAY data[3];
  for (int ci = 0; ci < count; ++ci)
    for (int r = 0; r < bands[ci].rows; ++r)
      rows[ci][r] = bands[ci].samples + static_cast<size_t>(r) * bands[ci].stride;
  const auto linesPerPass = static_cast<JDIMENSION>(c.max_v_samp_factor * DCTSIZE);
  const int passesPerBand = kBandLumaRows / static_cast<int>(linesPerPass);
  for (uint32_t band = 0; c.next_scanline < c.image_height; ++band) {
    for (int ci = 0; ci < count; ++ci)
      FillBand(bands[ci], turn, band * static_cast<uint32_t>(bands[ci].rows));
    for (int pass = 0; pass < passesPerBand && c.next_scanline < c.image_height; ++pass) {
      for (int ci = 0; ci < count; ++ci) data[ci] = rows[ci] + pass * bands[ci].rowsPerPass;
      if (jpeg_write_raw_data(&c, data, linesPerPass) == 0)
        JpegFail(reinterpret_cast<j_common_ptr>(&c), "encoder made no progress");
    }
  }
  jpeg_finish_compress(&c);
  return true;
}

}  // namespace

bool EncodeJpegPlanes(CxFile& out, const JpegPlanes& planes, ImageTurn turn, int quality,
                      const MetadataBlocks* metadata) {
  const int count = planes.PlaneCount();
  const bool half = planes.sampling == StoredSampling::kHalfChroma;
  // Colour planes come at the sampling the writer gives the quality.
  const bool fitsQuality = count == 1 || half != JpegKeepsFullChroma(std::max(1, quality));
  if (planes.sampling == StoredSampling::kOther || !planes.width || !planes.height || !fitsQuality)
    return false;
  const bool swap = TurnSwapsSides(turn);
  std::array<TurnedBand, 3> bands{};
  std::unique_ptr<uint8_t[]> samples[3];
  std::vector<JpegMarkerSegment> segments;
  try {
    if (metadata) segments = JpegMetadataSegments(*metadata);
    for (int ci = 0; ci < count; ++ci) {
      TurnedBand& b = bands[static_cast<size_t>(ci)];
      b.plane = &planes.planes[static_cast<size_t>(ci)];
      b.width = swap ? b.plane->height : b.plane->width;
      b.height = swap ? b.plane->width : b.plane->height;
      b.rowsPerPass = (half && ci == 0 ? 2 : 1) * DCTSIZE;
      b.rows = half && ci != 0 ? kBandLumaRows / 2 : kBandLumaRows;
      b.stride = (size_t{b.width} + DCTSIZE - 1) / DCTSIZE * DCTSIZE;
      samples[ci] =
          std::make_unique_for_overwrite<uint8_t[]>(b.stride * static_cast<size_t>(b.rows));
      b.samples = samples[ci].get();
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  JpegFrameSetup frame;
  frame.width = swap ? planes.height : planes.width;
  frame.height = swap ? planes.width : planes.height;
  frame.grey = count == 1;
  frame.rawData = true;
  frame.inputSpace = JCS_YCbCr;
  frame.quality = quality;
  frame.segments = &segments;
  frame.icc = ProfileFitsPixels(planes.icc, count == 1) ? &planes.icc : nullptr;
  JpegEncoder e;
  return EncodeBands(e, frame, bands.data(), count, turn) && WriteFinishedJpeg(e, out);
}
