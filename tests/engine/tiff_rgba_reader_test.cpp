/*
 * Holds our TIFF decoder against libtiff's own RGBA reader. For each variant, Write completes the
 * page description and has libtiff produce a small file from the SampleAt pattern;
 * ReadWithLibtiffRgba and CxImage then read the same bytes, and the pixels are compared. The
 * expected result is thus not computed here but taken from libtiff, and the places where the two
 * differ on purpose are marked in the variant. Compressions that the libtiff in use was built
 * without are skipped.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string>
#include <vector>

#include "byte_fields.h"
#include "image/cx_image.h"
#include "libtiff_files.h"
#include "test_images.h"

namespace {

// With 16 x 16 tiles the last column of tiles holds 5 real columns and the last row 5 real rows; a
// 1-bit row takes 4 bytes and 5 bits.
constexpr uint32_t kW = 37, kH = 21;  // odd sizes: strip, tile and byte edges fall mid-image

// A page as other programs write it (its size, pixels and colour map filled
// in by Write), and how libtiff's RGBA interface reads it.
struct Variant {
  const char* name;
  LibtiffPage page;
  bool tiled = false;  // 16 x 16 tiles, else strips of 16 rows
  // libtiff's RGBA interface truncates 16-bit grey where we round, as it
  // does for RGB; at 16 bits with alpha it drops the alpha, which we keep.
  enum { Alike, Truncates, DropsAlpha } libtiff = Alike;
};

// Sample s of pixel (x, y): spread over the whole range of the depth, with
// low bytes unlike the high ones at 16 bits.
uint32_t SampleAt(const LibtiffPage& p, uint32_t x, uint32_t y, uint32_t s) {
  // The products wrap in 32 bits, which unsigned arithmetic allows, and mixing in s keeps the
  // samples of a pixel apart, so swapped channels show.
  const uint32_t mix = (x * 2654435761u) ^ (y * 40503u) ^ (s * 977u) ^ (x * y * 131u);
  // For JPEG the largest value is 36 * 3 + 20 * 2 + 80 = 228 with three samples, so the ramp has
  // no jump that lossy coding would blur.
  if (p.compression == COMPRESSION_JPEG) return (x * 3 + y * 2 + s * 40) & 0xFF;  // smooth
  // Takes bits from the middle of mix, because the lowest bits of such products depend only on the
  // lowest bits of x and y and would repeat every few pixels.
  return p.bits == 16 ? (mix >> 7) & 0xFFFF : (mix >> 11) % (1u << p.bits);
}

// Fills in what the variants have in common and writes the file as a little scene of its own size.
// A libtiff error is recorded under the variant's name, and the bytes are returned as they are,
// possibly empty.
std::vector<uint8_t> Write(const Variant& v) {
  LibtiffPage page = v.page;
  page.width = kW;
  page.height = kH;
  page.inkSet = page.photometric == PHOTOMETRIC_SEPARATED;
  page.jpegQuality = 90;
  page.rowsPerStrip = 16;  // YCbCr JPEG wants a multiple of 16
  page.tileWidth = page.tileLength = v.tiled ? 16 : 0;
  // Captures a copy of the variant's page, not the page being filled in. That copy lacks the size
  // set above, so the constants kW and kH are used for clamping; layout, depth and compression are
  // already right in it.
  page.pixels = [p = v.page](uint16_t plane, uint32_t x0, uint32_t y, uint32_t count) {
    const bool contiguous = p.planar == PLANARCONFIG_CONTIG;
    std::vector<uint32_t> values;
    // In the last tile column x0 is 32: columns 32 to 36 are real, and 37 to 47 repeat column 36.
    for (uint32_t x = x0; x < x0 + count; ++x)
      for (uint32_t s = contiguous ? 0u : plane; s < (contiguous ? p.samples : plane + 1u); ++s)
        values.push_back(SampleAt(p, std::min(x, kW - 1), std::min(y, kH - 1), s));
    return PackSamples(values, p.bits, std::endian::native);
  };
  if (page.photometric == PHOTOMETRIC_PALETTE)
    for (uint32_t i = 0; i < (1u << page.bits); ++i) {
      // These entries use all 16 bits, so both readers must reduce them to 8 bits alike: 7919
      // gives 30 by its high byte but 31 by rounding. Values past 65535 wrap in the cast.
      page.red.push_back(static_cast<uint16_t>(i * 7919));
      page.green.push_back(static_cast<uint16_t>(65535 - i * 3331));
      page.blue.push_back(static_cast<uint16_t>(i * 40503));
    }
  std::string errors;
  std::vector<uint8_t> bytes = WriteTiffWithLibtiff({page}, false, &errors);
  EXPECT_EQ(errors, "") << v.name;
  return bytes;
}

// libtiff's RGBA reading of the file, top row first; empty when it refuses.
std::vector<uint32_t> ReadWithLibtiffRgba(const std::vector<uint8_t>& bytes) {
  LibtiffMemoryFile file(bytes);
  TIFF* tif = file.Open("r");
  if (!tif) return {};
  std::vector<uint32_t> raster(static_cast<size_t>(kW) * kH);
  // Asking for the top left orientation puts pixel (x, y) at y * kW + x, as the comparison
  // expects; libtiff's default starts with the bottom row. The final 0 turns off stopping at the
  // first error.
  const int ok = TIFFReadRGBAImageOriented(tif, kW, kH, raster.data(), ORIENTATION_TOPLEFT, 0);
  // Closes the file before looking at the result, so it is released after a failed read as well.
  TIFFClose(tif);
  return ok ? raster : std::vector<uint32_t>{};
}

// What libtiff's RGBA reader reads, in every photometric interpretation,
// depth and compression, we read too, to the same pixels. libtiff gives
// colours premultiplied by alpha; ours are compared premultiplied so.
TEST(TiffRgbaReader, WhatItReadsWeReadAlike) {
  // Short names for the table below. A row gives the page, then whether it is tiled, then how
  // libtiff's reading differs; left out, these mean strips and no difference.
  constexpr uint16_t kBlack = PHOTOMETRIC_MINISBLACK, kWhite = PHOTOMETRIC_MINISWHITE,
                     kPalette = PHOTOMETRIC_PALETTE, kRgb = PHOTOMETRIC_RGB,
                     kPlanes = PLANARCONFIG_SEPARATE, kUnassoc = EXTRASAMPLE_UNASSALPHA,
                     kDelta = PREDICTOR_HORIZONTAL;
  // clang-format off
  const Variant variants[] = {
      {"grey 1 G3 fax",             {.photometric = kWhite, .samples = 1, .bits = 1, .compression = COMPRESSION_CCITTFAX3}},
      {"grey 1 RLE fax",            {.photometric = kWhite, .samples = 1, .bits = 1, .compression = COMPRESSION_CCITTRLE}},
      {"grey 2 tiles",              {.photometric = kBlack, .samples = 1, .bits = 2, .compression = COMPRESSION_LZW}, true},
      {"grey 4 min-is-white",       {.photometric = kWhite, .samples = 1, .bits = 4, .compression = COMPRESSION_PACKBITS}},
      {"grey 8 JPEG",               {.photometric = kBlack, .samples = 1, .bits = 8, .compression = COMPRESSION_JPEG}},
      {"grey 8 predictor",          {.photometric = kBlack, .samples = 1, .bits = 8, .compression = COMPRESSION_ADOBE_DEFLATE, .predictor = kDelta}},
      {"grey 16",                   {.photometric = kBlack, .samples = 1, .bits = 16}, false, Variant::Truncates},
      {"grey 16 min-is-white",      {.photometric = kWhite, .samples = 1, .bits = 16, .compression = COMPRESSION_LZW, .predictor = kDelta}, false, Variant::Truncates},
      {"grey+alpha 8 planes",       {.photometric = kBlack, .samples = 2, .bits = 8, .planar = kPlanes, .extraSample = kUnassoc}},
      {"grey+alpha 16",             {.photometric = kBlack, .samples = 2, .bits = 16, .compression = COMPRESSION_DEFLATE, .extraSample = kUnassoc}, false, Variant::DropsAlpha},
      {"grey 8, no photometric",    {.photometric = kBlack, .samples = 1, .bits = 8, .compression = COMPRESSION_LZW, .photometricTag = false}},
      {"palette 2",                 {.photometric = kPalette, .samples = 1, .bits = 2, .compression = COMPRESSION_PACKBITS}},
      {"palette 4",                 {.photometric = kPalette, .samples = 1, .bits = 4}},
      {"palette 8 predictor",       {.photometric = kPalette, .samples = 1, .bits = 8, .compression = COMPRESSION_LZW, .predictor = kDelta}},
      {"RGB 8 JPEG",                {.photometric = kRgb, .samples = 3, .bits = 8, .compression = COMPRESSION_JPEG}},
      {"RGB 8 predictor",           {.photometric = kRgb, .samples = 3, .bits = 8, .compression = COMPRESSION_LZW, .predictor = kDelta}},
      {"RGB 16 predictor tiles",    {.photometric = kRgb, .samples = 3, .bits = 16, .compression = COMPRESSION_DEFLATE, .predictor = kDelta}, true},
      {"RGB 16 planes",             {.photometric = kRgb, .samples = 3, .bits = 16, .planar = kPlanes}},
      {"RGB 8, no photometric",     {.photometric = kRgb, .samples = 3, .bits = 8, .photometricTag = false}},
      {"RGBA 8 planes tiles",       {.photometric = kRgb, .samples = 4, .bits = 8, .compression = COMPRESSION_LZW, .planar = kPlanes, .extraSample = kUnassoc}, true},
      {"RGBA 16",                   {.photometric = kRgb, .samples = 4, .bits = 16, .compression = COMPRESSION_LZW, .extraSample = kUnassoc}},
      {"RGB 8 and an extra sample", {.photometric = kRgb, .samples = 4, .bits = 8, .extraSample = EXTRASAMPLE_UNSPECIFIED}},
      {"YCbCr JPEG",                {.photometric = PHOTOMETRIC_YCBCR, .samples = 3, .bits = 8, .compression = COMPRESSION_JPEG}},
      {"YCbCr JPEG tiles",          {.photometric = PHOTOMETRIC_YCBCR, .samples = 3, .bits = 8, .compression = COMPRESSION_JPEG}, true},
      {"CMYK 8",                    {.photometric = PHOTOMETRIC_SEPARATED, .samples = 4, .bits = 8, .compression = COMPRESSION_PACKBITS}},
      {"CMYK 8 planes",             {.photometric = PHOTOMETRIC_SEPARATED, .samples = 4, .bits = 8, .compression = COMPRESSION_LZW, .planar = kPlanes}},
      {"CIE L*a*b* 8",              {.photometric = PHOTOMETRIC_CIELAB, .samples = 3, .bits = 8, .compression = COMPRESSION_LZW}},
      {"RGB 8 Zstandard",           {.photometric = kRgb, .samples = 3, .bits = 8, .compression = COMPRESSION_ZSTD}},
      {"RGB 8 LZMA",                {.photometric = kRgb, .samples = 3, .bits = 8, .compression = COMPRESSION_LZMA}},
      {"RGB 8 WebP",                {.photometric = kRgb, .samples = 3, .bits = 8, .compression = COMPRESSION_WEBP}},
  };
  // clang-format on
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    // Compressions such as Zstandard, LZMA, WebP and JPEG are optional when libtiff is built;
    // without this check their rows would fail in the writer.
    if (!TIFFIsCODECConfigured(v.page.compression)) continue;
    const std::vector<uint8_t> bytes = Write(v);
    if (bytes.empty()) continue;  // the writer's failure is reported
    const std::vector<uint32_t> reference = ReadWithLibtiffRgba(bytes);
    // A successful reading has 37 * 21 = 777 pixels, so empty can only mean a refusal. The loop
    // goes on to the next variant, so one failure does not hide the others.
    if (reference.empty()) {
      ADD_FAILURE() << "libtiff's RGBA reader refuses the file";
      continue;
    }
    CxImage img;
    if (!img.Decode(bytes.data(), bytes.size(), kFormatTiff)) {
      ADD_FAILURE() << img.GetLastError();
      continue;
    }
    // The pixel loop below runs over kW x kH, so a wrong size ends the test here.
    ASSERT_EQ(img.GetWidth(), kW);
    ASSERT_EQ(img.GetHeight(), kH);
    const bool dropsAlpha = v.libtiff == Variant::DropsAlpha;
    int worstColour = 0, worstAlpha = 0;
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x) {
        RgbQuad c = img.GetPixelColor(x, y);
        const uint32_t want = reference[y * kW + x];
        // libtiff's pixels are opaque in this case. Setting ours to 255 makes the alpha agree and
        // turns the premultiplication below into a step without effect.
        if (dropsAlpha) c.rgbReserved = 255;
        // Rounds to the nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100, and at alpha
        // 255 the value stays the same. It reads c by reference and so sees the alpha set above.
        auto premultiplied = [&](uint8_t value) { return (value * c.rgbReserved + 127) / 255; };
        // The TIFFGet macros give unsigned values; without the cast to int a negative difference
        // would wrap to a huge one.
        worstAlpha =
            std::max(worstAlpha, std::abs(c.rgbReserved - static_cast<int>(TIFFGetA(want))));
        worstColour = std::max(
            {worstColour, std::abs(premultiplied(c.rgbRed) - static_cast<int>(TIFFGetR(want))),
             std::abs(premultiplied(c.rgbGreen) - static_cast<int>(TIFFGetG(want))),
             std::abs(premultiplied(c.rgbBlue) - static_cast<int>(TIFFGetB(want)))});
      }
    // Alpha gets no tolerance, as neither premultiplying nor the truncation of grey touches it.
    EXPECT_EQ(worstAlpha, 0);
    // One step where unpremultiplying or libtiff's truncation loses it.
    EXPECT_LE(worstColour, img.AlphaIsValid() || v.libtiff != Variant::Alike ? 1 : 0);
  }
}

}  // namespace
