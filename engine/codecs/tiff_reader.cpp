// TIFF decoding over libtiff: the first directory, by strips or tiles, or
// through libtiff's RGBA interface for what the direct paths do not read.
#include "codecs/tiff_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "codecs/tiff_codec.h"
#include "codecs/tiff_row_reader.h"
#include "image/grey_ramp.h"
#include "image/orientation.h"
#include "image/pixel_limit.h"
#include "image/pixel_rows.h"

namespace {

using Kind = TiffLayout::Kind;

// A tile may be larger than the image (a small image in one 256 x 256 tile),
// but a tile beyond both the image and this many pixels is refused.
constexpr uint64_t kMaxTilePixelsBeyondImage = 1ull << 20;
bool Refuse(TiffHandle& tiff, std::string why) { return RefuseTiff(tiff, std::move(why)); }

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
    palette = TiffGreyRamp(layout.bitsPerSample);
  if (!palette.empty()) image.SetPalette(palette.data(), static_cast<uint32_t>(palette.size()));

  TiffRowReader rows(tiff, layout);
  if (!rows.Init() || (layout.alpha && !image.AlphaCreate())) return false;
  for (uint32_t y = 0; y < layout.height; ++y)
    if (!rows.Read(y, image.ScanLine(y), image.AlphaScanLine(y))) return false;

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
  SetTiffFacts(tiff, frames, image);
  return true;
}

std::vector<RgbQuad> TiffGreyRamp(uint16_t bits) {
  std::vector<RgbQuad> ramp(1u << std::min<uint16_t>(bits, 8));
  FillGreyRamp(ramp.data(), static_cast<uint32_t>(ramp.size()));
  return ramp;
}

void SetTiffFacts(TiffHandle& tiff, int32_t frames, CxImage& image) {
  image.SetNumFrames(frames);
  image.SetExifOrientation(DirectoryOrientation(tiff));
  uint32_t iccSize = 0;
  const uint8_t* icc = nullptr;
  if (TIFFGetField(tiff.Get(), TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc && iccSize > 0)
    image.SetIccProfile(std::vector<uint8_t>(icc, icc + iccSize));
}
