// TIFF encoding: one LZW-compressed directory in strips of about 64 KiB,
// with the metadata as the file's own tags: XMP and IPTC set through
// libtiff, EXIF written ahead of the image so that its offsets hold
// (exif_in_tiff.h).
#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/grey_encoding.h"
#include "codecs/tiff_codec.h"
#include "codecs/tiff_glue.h"
#include "metadata/exif_in_tiff.h"

namespace {

constexpr uint64_t kStripBytes = 64 * 1024;
// LZW can grow incompressible data a little; past this much pixel data the
// 32-bit offsets of a classic TIFF may not reach, so BigTIFF is written.
constexpr uint64_t kClassicTiffPixelBytes = 2ull << 30;

struct Plan {
  uint16_t photometric;
  uint16_t bits;
  uint16_t samples;
  bool alpha;
};

Plan ChoosePlan(const CxImage& image) {
  const bool alpha = image.AlphaIsValid();
  if (TiffEncodesAsGrey(image))
    return {PHOTOMETRIC_MINISBLACK, 8, static_cast<uint16_t>(alpha ? 2 : 1), alpha};
  if (image.GetBpp() <= 8 && !alpha)
    return {PHOTOMETRIC_PALETTE, static_cast<uint16_t>(image.GetBpp()), 1, false};
  // A colour map has no alpha, so a palette image with an alpha plane goes as RGBA.
  return {PHOTOMETRIC_RGB, 8, static_cast<uint16_t>(alpha ? 4 : 3), alpha};
}

bool WriteTags(TIFF* tif, const ImageRows& rows, const Plan& plan, uint32_t rowsPerStrip) {
  const CxImage& image = rows.Facts();
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, rows.Width()) &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows.Height()) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, plan.bits) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, plan.samples) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, plan.photometric) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) &&
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, 72.0) &&
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, 72.0) &&
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  if (ok && plan.photometric != PHOTOMETRIC_PALETTE)
    ok = TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  if (ok && plan.alpha) {
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    ok = TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  if (ok && plan.photometric == PHOTOMETRIC_PALETTE) {
    // 2^bits entries of 16 bits; entries past the palette stay black.
    const size_t n = size_t{1} << plan.bits;
    std::vector<uint16_t> red(n), green(n), blue(n);
    for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
      const RgbQuad c = image.GetPaletteColor(i);
      red[i] = static_cast<uint16_t>(c.rgbRed * 257);
      green[i] = static_cast<uint16_t>(c.rgbGreen * 257);
      blue[i] = static_cast<uint16_t>(c.rgbBlue * 257);
    }
    ok = TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  const std::vector<uint8_t>& icc =
      ProfileToWrite(image, plan.photometric == PHOTOMETRIC_MINISBLACK);
  if (ok && !icc.empty())
    ok = TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(icc.size()), icc.data());
  return ok;
}

// libtiff copies what it is given.
bool WriteMetadataTags(TIFF* tif, const MetadataBlocks& m) {
  bool ok = true;
  if (!m.xmp.empty())
    ok = TIFFSetField(tif, TIFFTAG_XMLPACKET, static_cast<uint32_t>(m.xmp.size()), m.xmp.data());
  if (ok && !m.iptc.empty())
    ok = TIFFSetField(tif, TIFFTAG_RICHTIFFIPTC, static_cast<uint32_t>(m.iptc.size()),
                      m.iptc.data());
  return ok;
}

// True when libtiff reads the directory of the TIFF at start: the camera's
// tags in it are sound.
bool DirectoryReads(CxFile& stream, int64_t start) {
  if (!stream.Seek(start, SEEK_SET)) return false;
  TiffHandle reading(stream, TiffHandle::Mode::Read);
  return reading.Get() && !reading.Failed() && stream.Seek(0, SEEK_END);
}

void FillRow(ImageRows& rows, const Plan& plan, uint32_t y, uint8_t* out) {
  const uint32_t width = rows.Width();
  const uint8_t* row = rows.Row(y);
  const uint8_t* alpha = rows.AlphaRow(y);
  if (plan.photometric == PHOTOMETRIC_PALETTE) {
    std::memcpy(out, row, (static_cast<size_t>(width) * plan.bits + 7) / 8);
    return;
  }
  if (plan.photometric == PHOTOMETRIC_MINISBLACK) {
    for (uint32_t x = 0; x < width; ++x) {
      out[x * plan.samples] = row[x];
      if (alpha) out[x * plan.samples + 1] = alpha[x];
    }
    return;
  }
  for (uint32_t x = 0; x < width; ++x) {
    const RgbQuad c = rows.ColourAt(row, alpha, x);
    uint8_t* p = out + static_cast<size_t>(x) * plan.samples;
    p[0] = c.rgbRed;
    p[1] = c.rgbGreen;
    p[2] = c.rgbBlue;
    if (plan.alpha) p[3] = c.rgbReserved;
  }
}

}  // namespace

bool EncodeTiff(CxFile& out, const CxImage& image) {
  FrameRows rows(image);
  return EncodeTiffRows(out, rows);
}

bool EncodeTiffRows(CxFile& out, ImageRows& rows) {
  const CxImage& image = rows.Facts();
  const uint32_t bpp = image.GetBpp();
  if (!image.IsValid() || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24)) return false;
  const Plan plan = ChoosePlan(image);
  const uint64_t rowBytes =
      (static_cast<uint64_t>(rows.Width()) * plan.bits * plan.samples + 7) / 8;
  const auto rowsPerStrip =
      static_cast<uint32_t>(std::clamp<uint64_t>(kStripBytes / rowBytes, 1, rows.Height()));
  const bool bigTiff = rowBytes * rows.Height() > kClassicTiffPixelBytes;
  // EXIF holds only classic offsets: a BigTIFF goes without it.
  const MetadataBlocks* metadata = image.GetMetadataToWrite();
  const std::vector<uint8_t>* exif =
      metadata && !bigTiff && IsWritableExifBlock(metadata->exif) ? &metadata->exif : nullptr;
  const int64_t fileStart = out.Tell();
  if (exif && !WriteExifPrefix(out, *exif)) return false;
  const int64_t imageStart = out.Tell();
  using Order = TiffHandle::ByteOrder;
  TiffHandle tiff(
      out, bigTiff ? TiffHandle::Mode::WriteBigTiff : TiffHandle::Mode::Write,
      !exif ? Order::Native : (ExifBlockIsBigEndian(*exif) ? Order::Big : Order::Little));
  TIFF* tif = tiff.Get();
  if (!tif || !WriteTags(tif, rows, plan, rowsPerStrip) ||
      (metadata && !WriteMetadataTags(tif, *metadata)))
    return false;
  auto row = AllocateTiffBuffer<uint8_t>(rowBytes);
  if (!row) return false;
  for (uint32_t y = 0; y < rows.Height(); ++y) {
    FillRow(rows, plan, y, row.get());
    if (TIFFWriteScanline(tif, row.get(), y, 0) != 1) return false;
  }
  if (!tiff.Finish()) return false;
  return !exif || (MergeExifDirectory(out, fileStart, imageStart, ExifTags::All) &&
                   (DirectoryReads(out, fileStart) ||
                    MergeExifDirectory(out, fileStart, imageStart, ExifTags::Pointers)));
}
