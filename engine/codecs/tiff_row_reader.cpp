// The rows of a TIFF directory on the direct paths, a strip or a row of
// tiles decoded at a time.
#include "codecs/tiff_row_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "codecs/tiff_codec.h"
#include "image/decoded_rows.h"
#include "image/pixel_rows.h"

bool RefuseTiff(TiffHandle& tiff, std::string why) {
  tiff.Fail(std::move(why));
  return false;
}

namespace {

// Palette indices or grey values of at most 8 bits: the rows keep their
// bytes, except that 2-bit samples widen to the nibbles of a 4-bit image.
// invert turns min-is-white into min-is-black.
void CopyIndexedRow(const uint8_t* src, uint8_t* dst, uint32_t width, uint16_t bits, bool invert) {
  if (bits == 2) {
    for (uint32_t x = 0; x < width; ++x) {
      auto v = static_cast<uint8_t>((src[x >> 2] >> (6 - 2 * (x & 3))) & 3);
      if (invert) v = static_cast<uint8_t>(3 - v);
      dst[x >> 1] = (x & 1) ? static_cast<uint8_t>(dst[x >> 1] | v) : static_cast<uint8_t>(v << 4);
    }
    return;
  }
  const size_t bytes = (static_cast<size_t>(width) * bits + 7) / 8;
  if (invert) {
    for (size_t i = 0; i < bytes; ++i) dst[i] = static_cast<uint8_t>(~src[i]);
  } else {
    std::memcpy(dst, src, bytes);
  }
  // The bits past the last pixel hold whatever the file or the decoder left
  // there (a fax decoder leaves them unwritten); they stay zero, as in a new
  // image, since whole rows go into BMP, PNG and TIFF files.
  const uint32_t usedBits = static_cast<uint32_t>((static_cast<size_t>(width) * bits) % 8);
  if (usedBits) dst[bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - usedBits));
}

// 16-bit samples (native byte order, as libtiff delivers them) rounded to
// 8 bits.
const uint8_t* NarrowRow(const uint8_t* row, std::vector<uint8_t>& out) {
  for (size_t i = 0; i < out.size(); ++i) {
    uint16_t v;
    std::memcpy(&v, row + 2 * i, sizeof v);
    out[i] = EightBitSample(v);
  }
  return out.data();
}

void RgbToBgr(const uint8_t* rgb, uint8_t* bgr, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, rgb += 3, bgr += 3) {
    bgr[0] = rgb[2];
    bgr[1] = rgb[1];
    bgr[2] = rgb[0];
  }
}

// One directory's rows read while they are asked for, a band at a time.
class TiffRowSource final : public RowByRowSource {
 public:
  struct Open {
    explicit Open(CxFile& in) : tiff(in, TiffHandle::Mode::Read) {}
    TiffHandle tiff;
    TiffLayout layout;
  };

  TiffRowSource(std::unique_ptr<Open> open, const CxImage& facts)
      : RowByRowSource(facts, open->layout.width, open->layout.height,
                       (static_cast<size_t>(open->layout.width) * open->layout.bpp + 31) / 32 * 4),
        m_open(std::move(open)),
        m_reader(m_open->tiff, m_open->layout) {
    if (!m_reader.Init()) Fail("TIFF: " + m_open->tiff.Error());
  }

 private:
  bool ReadNext(uint32_t y, uint8_t* row, uint8_t* alpha) override {
    if (m_reader.Read(y, row, alpha) && !m_open->tiff.Failed()) return true;
    Fail("TIFF: " + m_open->tiff.Error());
    return false;
  }

  std::unique_ptr<Open> m_open;
  TiffRowReader m_reader;
};

}  // namespace

TiffRowReader::TiffRowReader(TiffHandle& tiff, const TiffLayout& layout)
    : m_layout(layout),
      m_indexed(layout.kind == TiffLayout::Kind::Palette ||
                (layout.kind == TiffLayout::Kind::Grey && layout.samplesPerPixel == 1 &&
                 layout.bitsPerSample <= 8)),
      m_planes(layout.separatePlanes
                   ? static_cast<uint16_t>((layout.kind == TiffLayout::Kind::Rgb ? 3 : 1) +
                                           (layout.alpha ? 1 : 0))
                   : 1),
      m_bands(tiff, layout, m_planes) {
  const size_t stride = layout.separatePlanes ? 1 : layout.samplesPerPixel;
  if (!m_indexed && layout.bitsPerSample == 16)
    for (uint16_t p = 0; p < m_planes; ++p) m_narrow[p].resize(layout.width * stride);
}

bool TiffRowReader::Init() { return m_bands.Init(); }

bool TiffRowReader::Read(uint32_t y, uint8_t* out, uint8_t* alphaOut) {
  const TiffLayout& layout = m_layout;
  if (!m_bands.Ensure(y)) return false;
  if (m_indexed) {
    CopyIndexedRow(m_bands.Row(0, y), out, layout.width, layout.bitsPerSample, layout.minIsWhite);
    return true;
  }
  // Grey or RGB samples of 8 or 16 bits, contiguous or in planes, with an
  // optional alpha sample.
  const bool rgb = layout.kind == TiffLayout::Kind::Rgb;
  const uint16_t colours = rgb ? 3 : 1;
  const uint16_t channels = static_cast<uint16_t>(colours + (layout.alpha ? 1 : 0));
  const bool associated = layout.alpha == EXTRASAMPLE_ASSOCALPHA;
  const size_t stride = layout.separatePlanes ? 1 : layout.samplesPerPixel;
  const uint8_t* plane[kMaxTiffPlanesRead] = {};
  for (uint16_t p = 0; p < m_planes; ++p)
    plane[p] =
        layout.bitsPerSample == 16 ? NarrowRow(m_bands.Row(p, y), m_narrow[p]) : m_bands.Row(p, y);
  const uint8_t* channel[kMaxTiffPlanesRead] = {};
  for (uint16_t c = 0; c < channels; ++c)
    channel[c] = layout.separatePlanes ? plane[c] : plane[0] + c;
  if (rgb && !layout.alpha && stride == 3) {  // the common case, without the general loop
    RgbToBgr(plane[0], out, layout.width);
    return true;
  }
  for (uint32_t x = 0; x < layout.width; ++x) {
    const size_t i = x * stride;
    const uint8_t a = layout.alpha ? channel[colours][i] : 255;
    auto value = [&](uint16_t c) {
      return associated ? Unpremultiply(channel[c][i], a) : channel[c][i];
    };
    if (rgb) {
      out[3 * x + 0] = value(2);
      out[3 * x + 1] = value(1);
      out[3 * x + 2] = value(0);
    } else {
      out[x] = layout.minIsWhite ? static_cast<uint8_t>(255 - value(0)) : value(0);
    }
    if (alphaOut) alphaOut[x] = a;
  }
  return true;
}

uint64_t TiffBandBytes(TiffHandle& tiff, const TiffLayout& layout) {
  TIFF* tif = tiff.Get();
  const uint64_t planes = layout.separatePlanes ? layout.samplesPerPixel : 1;
  uint32_t bandRows = 0;
  uint64_t tile = 0;
  if (TIFFIsTiled(tif)) {
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &bandRows);
    tile = static_cast<uint64_t>(TIFFTileSize64(tif));
  } else {
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &bandRows);
  }
  const uint64_t rows = std::min(bandRows, layout.height);
  return rows * static_cast<uint64_t>(TIFFScanlineSize64(tif)) * planes + tile;
}

std::unique_ptr<DecodedRows> DecodeTiffRows(CxFile& in, CxImage& facts, const DecodeRequest&) {
  auto open = std::make_unique<TiffRowSource::Open>(in);
  int32_t frames = 0;
  const TiffLayout& layout = open->layout;
  if (!OpenFirstTiffDirectory(open->tiff, open->layout, frames) || open->tiff.Failed()) {
    facts.SetLastError("TIFF: " +
                       (open->tiff.Failed() ? open->tiff.Error() : std::string("cannot decode")));
    return nullptr;
  }
  // A palette keeps only the entries the pixels use, which takes them all.
  if (layout.kind != TiffLayout::Kind::Rgb && layout.kind != TiffLayout::Kind::Grey) {
    facts.SetLastError("TIFF: these pixels need the frame");
    return nullptr;
  }
  if (!facts.Create(1, 1, layout.bpp, kFormatTiff)) return nullptr;
  facts.SetOriginalSize(layout.width, layout.height);
  if (layout.kind == TiffLayout::Kind::Grey) {
    const std::vector<RgbQuad> ramp = TiffGreyRamp(layout.bitsPerSample);
    facts.SetPalette(ramp.data(), static_cast<uint32_t>(ramp.size()));
  }
  if (layout.alpha && !facts.AlphaCreate()) return nullptr;
  SetTiffFacts(open->tiff, frames, facts);
  auto rows = std::make_unique<TiffRowSource>(std::move(open), facts);
  if (rows->Failed()) {
    facts.SetLastError(rows->Error());
    return nullptr;
  }
  return rows;
}
