// Decoding a JPEG into planes through libjpeg's raw data output: no colour
// conversion and no upsampling. Planes kept as stored are decoded straight
// into place; a 4:4:4 file written at 4:2:0 halves its chroma as the rows
// arrive, so its full chroma is never held.
#include <algorithm>
#include <new>

#include "codecs/jpeg_encoder.h"
#include "codecs/jpeg_planes.h"
#include "codecs/jpeg_reader.h"
#include "image/pixel_limit.h"
#include "pixels/chroma_halving.h"

namespace {

// Turns an open JPEG into planes in two steps: ReadHeader fills the decoder state that the getters
// and ReadPlanes work from, so it has to come first. ReadPlanes then allocates the planes and
// helper buffers and passes plain pointers, one PlaneTarget a component, to DecodePasses, which
// runs libjpeg. The split is needed because libjpeg errors leave by longjmp, which skips
// destructors, so the owners of memory stay in ReadPlanes. SamplingOf, HeldSampling and
// JpegPlanesBytes only compute, and settle the sampling and its cost before anything is decoded.
constexpr int kMaxRowsPerPass = 2 * DCTSIZE;  // an iMCU row at most v_samp_factor 2

// Leaves the bytes uninitialised, since decoding overwrites them, and throws std::bad_alloc, which
// ReadPlanes catches.
std::unique_ptr<uint8_t[]> Samples(size_t count) {
  return std::make_unique_for_overwrite<uint8_t[]>(std::max<size_t>(count, 1));
}

// A plane for a component decoded into place: its rows run to whole blocks.
SamplePlane BlockPlane(const jpeg_component_info& comp) {
  SamplePlane plane;
  plane.width = comp.downsampled_width;
  plane.height = comp.downsampled_height;
  // libjpeg writes whole blocks, so a row needs more room than its samples: at 4:2:0 a picture 35
  // wide has chroma 18 wide, held in 3 blocks, a stride of 24.
  plane.stride = size_t{comp.width_in_blocks} * DCTSIZE;
  plane.samples = Samples(plane.stride * comp.height_in_blocks * DCTSIZE);
  return plane;
}

SamplePlane HalvedPlane(uint32_t width, uint32_t height) {
  SamplePlane plane;
  // Odd sides round up, so 35 columns give 18. The halver fills these rows instead of libjpeg, so
  // they need no block padding.
  plane.width = (width + 1) / 2;
  plane.height = (height + 1) / 2;
  plane.stride = plane.width;
  plane.samples = Samples(plane.stride * plane.height);
  return plane;
}

// Where each component's rows go during a pass. A plane decoded into place
// takes its rows there (the rows past its last block into scratch); a
// halved one takes them in a band of its own and hands them to its halver.
struct PlaneTarget {
  SamplePlane* plane = nullptr;
  uint8_t* band = nullptr;  // for halving: one pass's rows
  size_t bandStride = 0;
  // Null for a plane decoded into place; band and bandStride count only when it is set.
  ChromaHalver* halver = nullptr;
};

// Decodes every pass; targets has one entry a component. Holds no locals
// with destructors (jpeg_glue.h).
bool DecodePasses(JpegDecoder& d, PlaneTarget* targets, uint8_t* scratch) {
  // Errors inside libjpeg and the JpegFail calls below come back here.
  if (setjmp(d.err.jump)) return false;
  jpeg_decompress_struct& c = d.cinfo;
  // Both settings must precede jpeg_start_decompress, which fixes the output pipeline from them.
  c.raw_data_out = TRUE;
  c.out_color_space = c.jpeg_color_space;
  jpeg_start_decompress(&c);
  const int rowsPerPass = c.max_v_samp_factor * DCTSIZE;
  // The row pointer arrays below have room for this many rows; a larger sampling factor would
  // write past them.
  if (rowsPerPass > kMaxRowsPerPass) JpegFail(reinterpret_cast<j_common_ptr>(&c), "sampling");
  JSAMPROW rows[3][kMaxRowsPerPass];
  JSAMPARRAY data[3];
  for (JDIMENSION pass = 0; c.output_scanline < c.output_height; ++pass) {
    for (int ci = 0; ci < c.num_components; ++ci) {
      const PlaneTarget& t = targets[ci];
      const int compRows = c.comp_info[ci].v_samp_factor * DCTSIZE;
      const size_t first = size_t{pass} * static_cast<size_t>(compRows);
      // With 35 rows at 4:2:0, luma holds 5 blocks, 40 rows. The third pass covers rows 32 to 47,
      // so 32 to 39 go into the plane and the last 8 all share the scratch row.
      const size_t heldRows = size_t{c.comp_info[ci].height_in_blocks} * DCTSIZE;
      for (int r = 0; r < compRows; ++r) {
        if (t.halver)
          rows[ci][r] = t.band + static_cast<size_t>(r) * t.bandStride;
        else
          rows[ci][r] = first + static_cast<size_t>(r) < heldRows
                            ? t.plane->Row(static_cast<uint32_t>(first) + static_cast<uint32_t>(r))
                            : scratch;
      }
      data[ci] = rows[ci];
    }
    // Our source never suspends, so no rows means no progress: stop.
    if (jpeg_read_raw_data(&c, data, static_cast<JDIMENSION>(rowsPerPass)) == 0)
      JpegFail(reinterpret_cast<j_common_ptr>(&c), "decoder made no progress");
    // The band is reused by the next pass, so its rows must reach the halver now.
    for (int ci = 0; ci < c.num_components; ++ci) {
      const PlaneTarget& t = targets[ci];
      if (!t.halver) continue;
      // Halving happens only for 4:4:4 sources, where a pass is DCTSIZE rows in each component.
      const uint32_t first = pass * DCTSIZE;
      // Drops the padding rows below the picture: at height 35 the fifth pass starts at row 32 and
      // hands over 3 rows.
      const uint32_t count = std::min<uint32_t>(DCTSIZE, c.image_height - first);
      for (uint32_t r = 0; r < count; ++r) t.halver->AddRow(first + r, rows[ci][r]);
    }
  }
  jpeg_finish_decompress(&c);  // reads up to the end marker
  return true;
}

}  // namespace

// Compares the factors literally, so 4:2:2 gives kOther, and so does a file with 2x2 on all three
// components although its chroma is full size.
StoredSampling SamplingOf(const jpeg_decompress_struct& c) {
  if (c.data_precision != 8) return StoredSampling::kOther;
  const auto factors = [&c](int ci, int h, int v) {
    return c.comp_info[ci].h_samp_factor == h && c.comp_info[ci].v_samp_factor == v;
  };
  if (c.jpeg_color_space == JCS_GRAYSCALE && c.num_components == 1 && factors(0, 1, 1))
    return StoredSampling::kGrey;
  if (c.jpeg_color_space != JCS_YCbCr || c.num_components != 3 || !factors(1, 1, 1) ||
      !factors(2, 1, 1))
    return StoredSampling::kOther;
  if (factors(0, 1, 1)) return StoredSampling::kFullChroma;
  if (factors(0, 2, 2)) return StoredSampling::kHalfChroma;
  return StoredSampling::kOther;
}

StoredSampling HeldSampling(StoredSampling stored, uint32_t width, uint32_t height, ImageTurn turn,
                            int quality) {
  switch (stored) {
    case StoredSampling::kGrey: return StoredSampling::kGrey;
    case StoredSampling::kFullChroma:
      return JpegKeepsFullChroma(quality) ? StoredSampling::kFullChroma
                                          : StoredSampling::kHalfChroma;
    case StoredSampling::kHalfChroma: {
      // At width 35 the last stored chroma column covers column 34 alone. Reversed, the new grid
      // pairs columns 34 and 33, while the stored samples pair 33 and 32.
      const bool offGrid = (TurnReversesColumns(turn) && width % 2 != 0) ||
                           (TurnReversesRows(turn) && height % 2 != 0);
      return JpegKeepsFullChroma(quality) || offGrid ? StoredSampling::kOther
                                                     : StoredSampling::kHalfChroma;
    }
    default: return StoredSampling::kOther;
  }
}

uint64_t JpegPlanesBytes(uint32_t width, uint32_t height, StoredSampling held) {
  // Widened before multiplying, so large sides don't overflow 32 bits. Only picture samples count,
  // without block padding: 35 x 35 at 4:2:0 gives 1225 + 2 * 324 = 1873.
  const uint64_t luma = uint64_t{width} * height;
  const uint64_t chroma = uint64_t{(width + 1) / 2} * ((height + 1) / 2);
  switch (held) {
    case StoredSampling::kGrey: return luma;
    case StoredSampling::kFullChroma: return 3 * luma;
    case StoredSampling::kHalfChroma: return luma + 2 * chroma;
    default: return 0;
  }
}

JpegPlanesReader::JpegPlanesReader() : m_decoder(std::make_unique<JpegDecoder>()) {}
JpegPlanesReader::~JpegPlanesReader() = default;

bool JpegPlanesReader::ReadHeader(CxFile& in) {
  if (!ReadJpegHeader(*m_decoder, in, true)) return false;
  // Copied into the reader's own vector, from which ReadPlanes passes it on with the planes.
  if (m_decoder->icc) m_icc.assign(m_decoder->icc, m_decoder->icc + m_decoder->iccLength);
  return IsImageSizeAllowed(Width(), Height());
}

uint32_t JpegPlanesReader::Width() const { return m_decoder->cinfo.image_width; }
uint32_t JpegPlanesReader::Height() const { return m_decoder->cinfo.image_height; }
StoredSampling JpegPlanesReader::Sampling() const { return SamplingOf(m_decoder->cinfo); }
uint8_t JpegPlanesReader::Orientation() const { return m_decoder->orientation; }

bool JpegPlanesReader::ReadPlanes(StoredSampling held, ImageTurn turn, JpegPlanes& planes) {
  const StoredSampling stored = Sampling();
  const bool halving = stored == StoredSampling::kFullChroma && held == StoredSampling::kHalfChroma;
  // Planes can be kept as stored or have full chroma halved; no other change of sampling is
  // possible here.
  if (held == StoredSampling::kOther || (held != stored && !halving)) return false;
  jpeg_decompress_struct& c = m_decoder->cinfo;
  planes = JpegPlanes{};
  planes.width = Width();
  planes.height = Height();
  planes.sampling = held;
  std::array<PlaneTarget, 3> targets{};
  // Owned here so that they outlive DecodePasses and are freed even when it leaves by longjmp.
  std::unique_ptr<uint8_t[]> scratch, band;
  std::array<std::unique_ptr<ChromaHalver>, 2> halvers;
  try {
    size_t widest = 0;
    for (int ci = 0; ci < c.num_components; ++ci)
      widest = std::max(widest, size_t{c.comp_info[ci].width_in_blocks} * DCTSIZE);
    scratch = Samples(widest);
    // One pass of both chroma components: DCTSIZE rows of Cb, then DCTSIZE rows of Cr, hence the
    // offset by ci - 1 below.
    if (halving) band = Samples(2 * DCTSIZE * widest);
    for (int ci = 0; ci < c.num_components; ++ci) {
      SamplePlane& plane = planes.planes[static_cast<size_t>(ci)];
      PlaneTarget& t = targets[static_cast<size_t>(ci)];
      t.plane = &plane;
      // Luma is decoded into place even when the chroma is halved.
      if (!halving || ci == 0) {
        plane = BlockPlane(c.comp_info[ci]);
        continue;
      }
      plane = HalvedPlane(planes.width, planes.height);
      t.band = band.get() + static_cast<size_t>(ci - 1) * DCTSIZE * widest;
      t.bandStride = widest;
      // The halver writes through a pointer into the plane, so the plane must be allocated first
      // and not replaced until decoding ends.
      halvers[static_cast<size_t>(ci - 1)] = std::make_unique<ChromaHalver>(
          planes.width, planes.height, turn,
          PixelPlane{plane.samples.get(), static_cast<ptrdiff_t>(plane.stride)});
      t.halver = halvers[static_cast<size_t>(ci - 1)].get();
    }
  } catch (const std::bad_alloc&) {
    planes = JpegPlanes{};
    return false;
  }
  // A failure midway leaves planes partly filled, so they are dropped as a whole.
  if (!DecodePasses(*m_decoder, targets.data(), scratch.get())) {
    planes = JpegPlanes{};
    return false;
  }
  planes.icc = m_icc;
  // Read after decoding, as the source can run out in any pass. A file cut short still returns
  // true, and callers must check this flag.
  planes.incomplete = m_decoder->source.endedEarly;
  return true;
}
