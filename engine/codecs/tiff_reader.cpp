// TIFF decoding over libtiff: the first directory, by strips or tiles, or
// through libtiff's RGBA interface for what the direct paths do not read.
#include "codecs/tiff_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "codecs/tiff_codec.h"
#include "image/grey_ramp.h"
#include "image/orientation.h"
#include "image/pixel_limit.h"
#include "image/pixel_rows.h"

namespace {

using Kind = TiffLayout::Kind;

// A tile may be larger than the image (a small image in one 256 x 256 tile),
// but a tile beyond both the image and this many pixels is refused.
constexpr uint64_t kMaxTilePixelsBeyondImage = 1ull << 20;
// Colour channels plus alpha: the most planes the direct paths read.
constexpr uint16_t kMaxPlanesRead = 4;

bool Refuse(TiffHandle& tiff, std::string why) {
  tiff.Fail(std::move(why));
  return false;
}

// Checks the strip or tile geometry against what the buffers may hold.
bool CheckGeometry(TiffHandle& tiff, uint64_t imagePixels, uint64_t maxPixels) {
  TIFF* tif = tiff.Get();
  if (!TIFFIsTiled(tif)) {
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    return rowsPerStrip > 0 || Refuse(tiff, "no rows per strip");
  }
  uint32_t tileWidth = 0, tileLength = 0;
  TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
  TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
  const uint64_t tilePixels = static_cast<uint64_t>(tileWidth) * tileLength;
  if (tilePixels == 0 || tilePixels > std::max(imagePixels, kMaxTilePixelsBeyondImage) ||
      tilePixels > maxPixels)
    return Refuse(tiff, "tile size refused");
  return true;
}

// Rows of the image decoded one band at a time (a strip, or a row of tiles),
// into one buffer of whole image rows per plane read.
class BandReader {
 public:
  BandReader(TiffHandle& tiff, const TiffLayout& layout, uint16_t planes)
      : m_tiff(tiff),
        m_tif(tiff.Get()),
        m_width(layout.width),
        m_height(layout.height),
        m_planeCount(planes),
        m_tiled(TIFFIsTiled(m_tif) != 0),
        m_bitsPerPixel(static_cast<uint32_t>(layout.bitsPerSample) *
                       (layout.separatePlanes ? 1 : layout.samplesPerPixel)),
        m_rowBytes((static_cast<uint64_t>(layout.width) * m_bitsPerPixel + 7) / 8) {}

  bool Init() {
    if (static_cast<uint64_t>(TIFFScanlineSize64(m_tif)) != m_rowBytes)
      return Refuse(m_tiff, "unexpected row size");
    if (m_tiled) {
      uint32_t tileLength = 0;
      TIFFGetField(m_tif, TIFFTAG_TILEWIDTH, &m_tileWidth);
      TIFFGetField(m_tif, TIFFTAG_TILELENGTH, &tileLength);
      // Tiles are copied into the rows at whole bytes.
      if (static_cast<uint64_t>(m_tileWidth) * m_bitsPerPixel % 8 != 0)
        return Refuse(m_tiff, "tile width not a whole number of bytes");
      m_tileRowBytes = static_cast<uint64_t>(m_tileWidth) * m_bitsPerPixel / 8;
      m_tileBytes = m_tileRowBytes * tileLength;
      if (static_cast<uint64_t>(TIFFTileSize64(m_tif)) != m_tileBytes)
        return Refuse(m_tiff, "unexpected tile size");
      m_tile = AllocateTiffBuffer<uint8_t>(m_tileBytes);
      if (!m_tile) return Refuse(m_tiff, "out of memory");
      m_bandRows = std::min(tileLength, m_height);
    } else {
      uint32_t rowsPerStrip = 0;
      TIFFGetFieldDefaulted(m_tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
      m_bandRows = std::min(rowsPerStrip, m_height);
    }
    for (uint16_t p = 0; p < m_planeCount; ++p) {
      m_planes[p] = AllocateTiffBuffer<uint8_t>(m_rowBytes * m_bandRows);
      if (!m_planes[p]) return Refuse(m_tiff, "out of memory");
    }
    return true;
  }

  // Decodes the band holding row y unless it is the one loaded.
  bool Ensure(uint32_t y) {
    if (m_loaded && y >= m_bandTop && y - m_bandTop < m_bandRows) return true;
    m_loaded = false;
    m_bandTop = y - y % m_bandRows;
    const uint32_t rows = std::min(m_bandRows, m_height - m_bandTop);
    for (uint16_t p = 0; p < m_planeCount; ++p)
      if (!(m_tiled ? LoadTiles(p, rows) : LoadStrip(p, rows))) return false;
    m_loaded = true;
    return true;
  }

  // A row of the loaded band.
  const uint8_t* Row(uint16_t plane, uint32_t y) const {
    return m_planes[plane].get() + static_cast<size_t>(y - m_bandTop) * m_rowBytes;
  }

 private:
  bool LoadStrip(uint16_t plane, uint32_t rows) {
    const auto want = static_cast<tmsize_t>(m_rowBytes * rows);
    const uint32_t strip = TIFFComputeStrip(m_tif, m_bandTop, plane);
    return TIFFReadEncodedStrip(m_tif, strip, m_planes[plane].get(), want) == want ||
           Refuse(m_tiff, "short strip");
  }

  bool LoadTiles(uint16_t plane, uint32_t rows) {
    uint8_t* band = m_planes[plane].get();
    for (uint64_t x = 0; x < m_width; x += m_tileWidth) {
      const uint32_t tile = TIFFComputeTile(m_tif, static_cast<uint32_t>(x), m_bandTop, 0, plane);
      if (TIFFReadEncodedTile(m_tif, tile, m_tile.get(), static_cast<tmsize_t>(m_tileBytes)) !=
          static_cast<tmsize_t>(m_tileBytes))
        return Refuse(m_tiff, "short tile");
      const uint64_t offset = x * m_bitsPerPixel / 8;
      const auto bytes = static_cast<size_t>(std::min(m_tileRowBytes, m_rowBytes - offset));
      for (uint32_t r = 0; r < rows; ++r)
        std::memcpy(band + r * m_rowBytes + offset, m_tile.get() + r * m_tileRowBytes, bytes);
    }
    return true;
  }

  TiffHandle& m_tiff;
  TIFF* m_tif;
  uint32_t m_width;
  uint32_t m_height;
  uint16_t m_planeCount;
  bool m_tiled;
  uint32_t m_bitsPerPixel;  // of one plane
  uint64_t m_rowBytes;      // of one plane
  uint32_t m_bandRows = 0;
  uint32_t m_tileWidth = 0;
  uint64_t m_tileRowBytes = 0;
  uint64_t m_tileBytes = 0;
  uint32_t m_bandTop = 0;
  bool m_loaded = false;
  std::unique_ptr<uint8_t[]> m_planes[kMaxPlanesRead];
  std::unique_ptr<uint8_t[]> m_tile;
};

std::vector<RgbQuad> GreyRamp(uint16_t bits) {
  std::vector<RgbQuad> ramp(1u << std::min<uint16_t>(bits, 8));
  FillGreyRamp(ramp.data(), static_cast<uint32_t>(ramp.size()));
  return ramp;
}

std::vector<RgbQuad> ColourMap(TIFF* tif, uint16_t bits) {
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) return {};
  const uint32_t n = 1u << bits;
  // Entries are 16 bits, but some writers store 8-bit values: a map with no
  // value above 255 is taken as such.
  bool wide = false;
  for (uint32_t i = 0; i < n; ++i) wide = wide || red[i] > 255 || green[i] > 255 || blue[i] > 255;
  const int shift = wide ? 8 : 0;
  std::vector<RgbQuad> map(n);
  for (uint32_t i = 0; i < n; ++i)
    map[i] =
        RgbQuad{static_cast<uint8_t>(blue[i] >> shift), static_cast<uint8_t>(green[i] >> shift),
                static_cast<uint8_t>(red[i] >> shift), 0};
  return map;
}

// A colour map holds 2^BitsPerSample entries, so writers pad a shorter
// palette with black. Black entries at the end that no pixel uses are that
// padding; dropping them keeps a palette's size through a save and a load.
uint32_t PaletteSizeInUse(const CxImage& image, const std::vector<RgbQuad>& map) {
  const auto full = static_cast<uint32_t>(map.size());
  uint32_t n = full;
  while (n > 2 && map[n - 1] == RgbQuad{}) --n;
  if (n == full) return n;
  uint32_t used = n;
  for (uint32_t y = 0; y < image.GetHeight() && used < full; ++y)
    for (uint32_t x = 0; x < image.GetWidth(); ++x)
      used = std::max<uint32_t>(used, image.GetPixelIndex(x, y) + 1u);
  return used;
}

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

bool ReadIndexedRows(BandReader& bands, const TiffLayout& layout, CxImage& image) {
  for (uint32_t y = 0; y < layout.height; ++y) {
    if (!bands.Ensure(y)) return false;
    CopyIndexedRow(bands.Row(0, y), image.ScanLine(y), layout.width, layout.bitsPerSample,
                   layout.minIsWhite);
  }
  return true;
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

// Grey or RGB samples of 8 or 16 bits, contiguous or in planes, with an
// optional alpha sample.
void RgbToBgr(const uint8_t* rgb, uint8_t* bgr, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, rgb += 3, bgr += 3) {
    bgr[0] = rgb[2];
    bgr[1] = rgb[1];
    bgr[2] = rgb[0];
  }
}

bool ReadSampleRows(BandReader& bands, const TiffLayout& layout, CxImage& image, uint16_t planes) {
  const bool rgb = layout.kind == Kind::Rgb;
  const uint16_t colours = rgb ? 3 : 1;
  const uint16_t channels = static_cast<uint16_t>(colours + (layout.alpha ? 1 : 0));
  const bool associated = layout.alpha == EXTRASAMPLE_ASSOCALPHA;
  const size_t stride = layout.separatePlanes ? 1 : layout.samplesPerPixel;
  std::vector<uint8_t> narrow[kMaxPlanesRead];
  if (layout.bitsPerSample == 16)
    for (uint16_t p = 0; p < planes; ++p) narrow[p].resize(layout.width * stride);
  if (layout.alpha && !image.AlphaCreate()) return false;

  for (uint32_t y = 0; y < layout.height; ++y) {
    if (!bands.Ensure(y)) return false;
    const uint8_t* plane[kMaxPlanesRead];
    for (uint16_t p = 0; p < planes; ++p)
      plane[p] =
          layout.bitsPerSample == 16 ? NarrowRow(bands.Row(p, y), narrow[p]) : bands.Row(p, y);
    const uint8_t* channel[kMaxPlanesRead];
    for (uint16_t c = 0; c < channels; ++c)
      channel[c] = layout.separatePlanes ? plane[c] : plane[0] + c;

    uint8_t* out = image.ScanLine(y);
    if (rgb && !layout.alpha && stride == 3) {  // the common case, without the general loop
      RgbToBgr(plane[0], out, layout.width);
      continue;
    }
    uint8_t* alphaOut = image.AlphaScanLine(y);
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
  }
  return true;
}

// libtiff's RGBA interface, a band of rows at a time. Its colours come
// premultiplied by alpha, whichever alpha the file holds.
bool ReadRgbaRows(TiffHandle& tiff, const TiffLayout& layout, CxImage& image) {
  TIFF* tif = tiff.Get();
  char message[1024] = "";
  TIFFRGBAImage rgba;
  if (!TIFFRGBAImageBegin(&rgba, tif, 1, message)) return Refuse(tiff, message);
  // Stored row order, as on the other paths.
  rgba.req_orientation = rgba.orientation;
  uint32_t band = 0;
  TIFFGetFieldDefaulted(tif, TIFFIsTiled(tif) ? TIFFTAG_TILELENGTH : TIFFTAG_ROWSPERSTRIP, &band);
  band = std::clamp<uint32_t>(band, 1, layout.height);
  auto raster = AllocateTiffBuffer<uint32_t>(static_cast<uint64_t>(layout.width) * band);
  const bool alpha = rgba.alpha != 0;
  bool ok = raster && (!alpha || image.AlphaCreate());
  if (!ok) tiff.Fail("out of memory");
  for (uint32_t top = 0; ok && top < layout.height; top += band) {
    const uint32_t rows = std::min(band, layout.height - top);
    rgba.row_offset = static_cast<int>(top);
    rgba.col_offset = 0;
    ok = TIFFRGBAImageGet(&rgba, raster.get(), layout.width, rows) != 0;
    for (uint32_t r = 0; ok && r < rows; ++r) {
      const uint32_t* src = raster.get() + static_cast<size_t>(r) * layout.width;
      uint8_t* out = image.ScanLine(top + r);
      uint8_t* alphaOut = image.AlphaScanLine(top + r);
      for (uint32_t x = 0; x < layout.width; ++x) {
        const auto a = static_cast<uint8_t>(TIFFGetA(src[x]));
        auto value = [&](uint32_t v) {
          return alpha ? Unpremultiply(static_cast<uint8_t>(v), a) : static_cast<uint8_t>(v);
        };
        out[3 * x + 0] = value(TIFFGetB(src[x]));
        out[3 * x + 1] = value(TIFFGetG(src[x]));
        out[3 * x + 2] = value(TIFFGetR(src[x]));
        if (alphaOut) alphaOut[x] = a;
      }
    }
  }
  TIFFRGBAImageEnd(&rgba);
  return ok || Refuse(tiff, "cannot read pixels");
}

// The tags that decide how the pixels of a directory are read.
struct DirectoryTags {
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  uint16_t compression = COMPRESSION_NONE, photometric = 0, extraCount = 0;
  uint16_t* extraTypes = nullptr;
};

// Reads the tags of the current directory, refusing one without a size the
// pixel limit admits or with a compression libtiff cannot decode. Without a
// photometric interpretation, one colour channel is taken as grey and three
// as RGB, as libtiff's RGBA interface does.
bool ReadDirectoryTags(TiffHandle& tiff, DirectoryTags& tags) {
  TIFF* tif = tiff.Get();
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tags.width) ||
      !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &tags.height))
    return Refuse(tiff, "no image size");
  if (!IsImageSizeAllowed(tags.width, tags.height)) return Refuse(tiff, "image size refused");
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &tags.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &tags.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &tags.planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &tags.format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &tags.compression);
  if (!TIFFIsCODECConfigured(tags.compression))
    return Refuse(tiff, "compression " + std::to_string(tags.compression) + " not supported");
  TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &tags.extraCount, &tags.extraTypes);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &tags.photometric)) {
    const int colours = tags.samples - std::min(tags.extraCount, tags.samples);
    if (colours != 1 && colours != 3) return Refuse(tiff, "no photometric interpretation");
    tags.photometric = colours == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
    // The RGBA interface reads the tag again.
    if (!TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, tags.photometric))
      return Refuse(tiff, "no photometric interpretation");
  }
  return true;
}

// Refuses decoded data larger than the buffers may hold. Every band buffer
// holds part of the decoded data, so its size bounds them all.
bool CheckDataSize(TiffHandle& tiff, const DirectoryTags& tags) {
  const uint64_t pixels = static_cast<uint64_t>(tags.width) * tags.height;
  const uint64_t bitsPerPixel = static_cast<uint64_t>(tags.bits) * tags.samples;
  if (bitsPerPixel == 0) return Refuse(tiff, "no samples");
  const uint64_t maxPixels = TiffAllocationLimit() * 8 / bitsPerPixel;
  if (pixels > maxPixels) return Refuse(tiff, "image data too large");
  return CheckGeometry(tiff, pixels, maxPixels);
}

// Chooses the path the pixels take into the engine image (kind, depth,
// alpha) and prepares libtiff for it: YCbCr JPEG is asked for as RGB.
bool ChooseKind(TiffHandle& tiff, const DirectoryTags& tags, TiffLayout& layout) {
  TIFF* tif = tiff.Get();
  const uint16_t bits = tags.bits, samples = tags.samples, photometric = tags.photometric;
  const uint16_t extras = std::min(tags.extraCount, samples);
  const uint16_t colours = static_cast<uint16_t>(samples - extras);
  const uint16_t firstExtra = extras > 0 && tags.extraTypes ? tags.extraTypes[0] : 0;
  const uint16_t alpha =
      firstExtra == EXTRASAMPLE_ASSOCALPHA || firstExtra == EXTRASAMPLE_UNASSALPHA ? firstExtra : 0;
  const bool unsignedSamples = tags.format == SAMPLEFORMAT_UINT || tags.format == SAMPLEFORMAT_VOID;
  const bool wholeBytes = bits == 8 || bits == 16;
  const bool fewBits = bits == 1 || bits == 2 || bits == 4 || bits == 8;
  const bool jpegYCbCr = photometric == PHOTOMETRIC_YCBCR && tags.compression == COMPRESSION_JPEG &&
                         !layout.separatePlanes && bits == 8;

  if (unsignedSamples && photometric == PHOTOMETRIC_PALETTE && samples == 1 && fewBits) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue))
      return Refuse(tiff, "palette image without a colour map");
    layout.kind = Kind::Palette;
    layout.bpp = bits == 2 ? 4 : bits;
  } else if (unsignedSamples &&
             (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
             colours == 1 && (wholeBytes || (samples == 1 && fewBits))) {
    layout.kind = Kind::Grey;
    layout.minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
    layout.alpha = alpha;
    layout.bpp = bits == 1 ? 1 : bits <= 4 ? 4 : 8;
  } else if (unsignedSamples && colours == 3 && wholeBytes &&
             (photometric == PHOTOMETRIC_RGB || jpegYCbCr)) {
    // The JPEG codec converts YCbCr to RGB when asked to.
    if (jpegYCbCr && !TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
      return Refuse(tiff, "cannot convert YCbCr");
    layout.kind = Kind::Rgb;
    layout.alpha = alpha;
    layout.bpp = 24;
  } else {
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tif, message)) return Refuse(tiff, message);
    layout.kind = Kind::RgbaFallback;
    layout.bpp = 24;
  }
  return true;
}

// The layout of the current directory (see OpenFirstTiffDirectory).
bool ReadTiffLayout(TiffHandle& tiff, TiffLayout& layout) {
  layout = TiffLayout{};
  DirectoryTags tags;
  if (!ReadDirectoryTags(tiff, tags) || !CheckDataSize(tiff, tags)) return false;
  layout.width = tags.width;
  layout.height = tags.height;
  layout.bitsPerSample = tags.bits;
  layout.samplesPerPixel = tags.samples;
  layout.separatePlanes = tags.planar == PLANARCONFIG_SEPARATE && tags.samples > 1;
  return ChooseKind(tiff, tags, layout);
}

// Decodes the current directory into image, whose palette, alpha plane and
// pixels it sets. Rows are taken in stored order; the orientation tag is not
// applied.
bool ReadTiffPixels(TiffHandle& tiff, const TiffLayout& layout, CxImage& image) {
  if (!image.Create(layout.width, layout.height, layout.bpp))
    return Refuse(tiff, image.GetLastError());
  if (layout.kind == Kind::RgbaFallback) return ReadRgbaRows(tiff, layout, image);

  std::vector<RgbQuad> palette;
  if (layout.kind == Kind::Palette)
    palette = ColourMap(tiff.Get(), layout.bitsPerSample);
  else if (layout.kind == Kind::Grey)
    palette = GreyRamp(layout.bitsPerSample);
  if (!palette.empty()) image.SetPalette(palette.data(), static_cast<uint32_t>(palette.size()));

  const bool indexed =
      layout.kind == Kind::Palette ||
      (layout.kind == Kind::Grey && layout.samplesPerPixel == 1 && layout.bitsPerSample <= 8);
  const uint16_t channels =
      static_cast<uint16_t>((layout.kind == Kind::Rgb ? 3 : 1) + (layout.alpha ? 1 : 0));
  const uint16_t planes = layout.separatePlanes ? channels : 1;
  BandReader bands(tiff, layout, planes);
  if (!bands.Init()) return false;
  if (indexed ? !ReadIndexedRows(bands, layout, image)
              : !ReadSampleRows(bands, layout, image, planes))
    return false;

  if (layout.kind == Kind::Palette) {
    const uint32_t used = PaletteSizeInUse(image, palette);
    if (used < palette.size()) image.SetPalette(palette.data(), used);
  }
  return true;
}

// Counts the directories. libtiff ends a chain of directories that loops
// back with only a warning; a loop is damage like a broken link, so it is
// refused. Leaves the first directory current.
bool CountDirectories(TiffHandle& tiff, int32_t& frames) {
  TIFF* tif = tiff.Get();
  const tdir_t count = TIFFNumberOfDirectories(tif);
  if (count == 0) return false;
  if (count > 1 && !TIFFSetDirectory(tif, count - 1)) return false;
  const bool chainEnds = TIFFLastDirectory(tif) != 0;
  if (count > 1 && !TIFFSetDirectory(tif, 0)) return false;
  if (!chainEnds) {
    tiff.Fail("directory chain loops");
    return false;
  }
  frames = count > static_cast<tdir_t>(std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::max()
               : static_cast<int32_t>(count);
  return !tiff.Failed();
}

}  // namespace

bool OpenFirstTiffDirectory(TiffHandle& tiff, TiffLayout& layout, int32_t& frames) {
  return tiff.Get() && CountDirectories(tiff, frames) && ReadTiffLayout(tiff, layout);
}

uint8_t DirectoryOrientation(TiffHandle& tiff) {
  uint16_t orientation = 1;
  return TIFFGetField(tiff.Get(), TIFFTAG_ORIENTATION, &orientation) ? ValidOrientation(orientation)
                                                                     : 1;
}

bool DecodeTiff(CxFile& in, CxImage& image, const DecodeRequest&) {
  TiffHandle tiff(in, TiffHandle::Mode::Read);
  TiffLayout layout;
  int32_t frames = 0;
  if (!OpenFirstTiffDirectory(tiff, layout, frames) || !ReadTiffPixels(tiff, layout, image) ||
      tiff.Failed()) {
    image.SetLastError("TIFF: " + (tiff.Failed() ? tiff.Error() : std::string("cannot decode")));
    return false;
  }
  image.SetNumFrames(frames);
  image.SetExifOrientation(DirectoryOrientation(tiff));
  uint32_t iccSize = 0;
  const uint8_t* icc = nullptr;
  if (TIFFGetField(tiff.Get(), TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc && iccSize > 0)
    image.SetIccProfile(std::vector<uint8_t>(icc, icc + iccSize));
  return true;
}
