/*
 * Converts an image's colours in place from its embedded ICC profile to sRGB with lcms2. The
 * profile's colour space picks the path: a grey profile becomes three 256-entry lookup tables, an
 * RGB profile a transform run over the rows or the palette. On each path the tables or transform
 * are made before the first pixel changes, so a failure leaves the image as it was. The profile is
 * replaced last, once the colours match the new one.
 */
#include "metadata/colour_profile.h"

#include <lcms2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/pixel_rows.h"
#include "pixels/icc_profile.h"

namespace {

// lcms2 handles are plain void pointers, so a profile and a transform each need their own deleter
// to be released by the right call.
struct ProfileCloser {
  void operator()(void* profile) const noexcept { cmsCloseProfile(profile); }
};
struct TransformDeleter {
  void operator()(void* transform) const noexcept { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;

Transform ToSrgb(cmsHPROFILE source, cmsUInt32Number inputFormat, cmsUInt32Number outputFormat,
                 cmsUInt32Number flags) {
  // lcms2 needs the profiles only while it creates the transform, so this one may be closed on
  // return.
  const Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return nullptr;
  return Transform(
      cmsCreateTransform(source, inputFormat, srgb.get(), outputFormat, INTENT_PERCEPTUAL, flags));
}

void ConvertRows(CxImage& image, cmsHTRANSFORM transform) {
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    uint8_t* row = image.ScanLine(y);
    // Converting a row onto itself works because input and output have the same pixel layout. The
    // count is in pixels, so padding at the row's end is not touched.
    cmsDoTransform(transform, row, row, image.GetWidth());
  }
}

// The three channels' values for each grey level under a grey profile,
// through the exact, unoptimised pipeline at 16 bits (the optimised one
// samples a grey curve too coarsely in the shadows).
using GreyCurves = std::array<std::array<uint8_t, 256>, 3>;  // blue, green, red

bool MakeGreyCurves(cmsHPROFILE grey, GreyCurves& curves) {
  const Transform transform = ToSrgb(grey, TYPE_GRAY_16, TYPE_BGR_16, cmsFLAGS_NOOPTIMIZE);
  if (!transform) return false;
  std::array<uint16_t, 256> in{};
  // Multiplying by 257 spreads 0..255 over the full 16-bit range: 255 becomes 65535 and 128
  // becomes 32896.
  for (uint32_t v = 0; v < 256; ++v) in[v] = static_cast<uint16_t>(v * 257);
  std::array<uint16_t, 3 * 256> out{};
  cmsDoTransform(transform.get(), in.data(), out.data(), 256);
  // The output is interleaved blue, green, red, while the curves are kept per channel: the green
  // value of level 200 comes from out[601].
  for (uint32_t v = 0; v < 256; ++v)
    for (uint32_t c = 0; c < 3; ++c) curves[c][v] = EightBitSample(out[3 * v + c]);
  return true;
}

void ApplyGreyCurves(CxImage& image, const GreyCurves& curves) {
  // With a palette the pixels are only indices, so changing the entries recolours the image and
  // the rows must stay as they are.
  if (image.GetBpp() <= 8) {
    RgbQuad* palette = image.GetPalette();
    for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
      palette[i].rgbBlue = curves[0][palette[i].rgbBlue];
      palette[i].rgbGreen = curves[1][palette[i].rgbGreen];
      palette[i].rgbRed = curves[2][palette[i].rgbRed];
    }
    return;
  }
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    uint8_t* row = image.ScanLine(y);
    // Rows start with blue, so x % 3 names the channel: byte 4 is the green of the second pixel.
    for (uint32_t x = 0; x < 3 * image.GetWidth(); ++x) row[x] = curves[x % 3][row[x]];
  }
}

// A palette has few entries, so they go through the exact, unoptimised
// pipeline at 16 bits. Entries as blue, green, red.
void ConvertPalette(CxImage& image, cmsHTRANSFORM transform) {
  RgbQuad* palette = image.GetPalette();
  const uint32_t count = image.GetNumColors();
  std::vector<uint16_t> in, out(3 * static_cast<size_t>(count));
  for (uint32_t i = 0; i < count; ++i)
    in.insert(in.end(), {static_cast<uint16_t>(palette[i].rgbBlue * 257),
                         static_cast<uint16_t>(palette[i].rgbGreen * 257),
                         static_cast<uint16_t>(palette[i].rgbRed * 257)});
  cmsDoTransform(transform, in.data(), out.data(), count);
  for (uint32_t i = 0; i < count; ++i) {
    palette[i].rgbBlue = EightBitSample(out[3 * i]);
    palette[i].rgbGreen = EightBitSample(out[3 * i + 1]);
    palette[i].rgbRed = EightBitSample(out[3 * i + 2]);
  }
}

// Above 8 bits per pixel the rows go through an 8-bit transform that lcms2 may optimise for speed;
// otherwise only the palette is converted.
bool ConvertRgb(CxImage& image, cmsHPROFILE source) {
  if (image.GetBpp() > 8) {
    const Transform transform = ToSrgb(source, TYPE_BGR_8, TYPE_BGR_8, 0);
    if (!transform) return false;
    ConvertRows(image, transform.get());
    return true;
  }
  const Transform transform = ToSrgb(source, TYPE_BGR_16, TYPE_BGR_16, cmsFLAGS_NOOPTIMIZE);
  if (!transform) return false;
  ConvertPalette(image, transform.get());
  return true;
}

}  // namespace

bool ConvertToSrgb(CxImage& image, SrgbTag tag) {
  const std::vector<uint8_t>& icc = image.GetIccProfile();
  // lcms2 takes the profile's length as 32 bits, so a longer one is refused rather than cut by the
  // cast below.
  if (!image.IsValid() || icc.empty() || icc.size() > UINT32_MAX) return false;
  // Pixels already tagged sRGB (a CMYK photo decoded) stay as they are.
  if (icc != SrgbIccProfile()) {
    const Profile source(
        cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
    if (!source) return false;
    // Any space but grey and RGB ends in false before a transform is made, as the pixels have no
    // matching layout.
    const cmsColorSpaceSignature space = cmsGetColorSpace(source.get());
    if (space == cmsSigGrayData) {
      GreyCurves curves{};
      if (!MakeGreyCurves(source.get(), curves)) return false;
      ApplyGreyCurves(image, curves);
    } else if (space != cmsSigRgbData || !ConvertRgb(image, source.get())) {
      return false;
    }
  }
  // Also reached when the pixels were sRGB already, so Drop removes the profile in that case too.
  image.SetIccProfile(tag == SrgbTag::Keep ? SrgbIccProfile() : std::vector<uint8_t>{});
  return true;
}

void FitProfileToPixels(CxImage& image, bool greyPixels) {
  const std::vector<uint8_t>& icc = image.GetIccProfile();
  if (icc.empty() || ProfileFitsPixels(icc, greyPixels)) return;
  // A failed conversion has left the pixels alone, so only the unusable profile has to go.
  if (!ConvertToSrgb(image, SrgbTag::Keep)) image.SetIccProfile({});
}
