#include "metadata/colour_profile.h"

#include <lcms2.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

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
  const Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return nullptr;
  return Transform(
      cmsCreateTransform(source, inputFormat, srgb.get(), outputFormat, INTENT_PERCEPTUAL, flags));
}

void ConvertRows(CxImage& image, cmsHTRANSFORM transform) {
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    uint8_t* row = image.ScanLine(y);
    cmsDoTransform(transform, row, row, image.GetWidth());
  }
}

// A palette has few entries, so they go through the exact, unoptimised
// pipeline at 16 bits (the optimised one samples a grey curve too coarsely
// in the shadows). Entries as blue, green, red (grey: the red alone).
void ConvertPalette(CxImage& image, cmsHTRANSFORM transform, bool grey) {
  RgbQuad* palette = image.GetPalette();
  const uint32_t count = image.GetNumColors();
  std::vector<uint16_t> in, out(3 * static_cast<size_t>(count));
  for (uint32_t i = 0; i < count; ++i) {
    if (grey)
      in.push_back(static_cast<uint16_t>(palette[i].rgbRed * 257));
    else
      in.insert(in.end(), {static_cast<uint16_t>(palette[i].rgbBlue * 257),
                           static_cast<uint16_t>(palette[i].rgbGreen * 257),
                           static_cast<uint16_t>(palette[i].rgbRed * 257)});
  }
  cmsDoTransform(transform, in.data(), out.data(), count);
  auto eight = [](uint16_t v) { return static_cast<uint8_t>((v + 128) / 257); };
  for (uint32_t i = 0; i < count; ++i) {
    palette[i].rgbBlue = eight(out[3 * i]);
    palette[i].rgbGreen = eight(out[3 * i + 1]);
    palette[i].rgbRed = eight(out[3 * i + 2]);
  }
}

}  // namespace

bool ConvertToSrgb(CxImage& image) {
  const std::vector<uint8_t>& icc = image.GetIccProfile();
  if (!image.IsValid() || icc.empty() || icc.size() > UINT32_MAX) return false;
  const Profile source(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
  if (!source) return false;
  const cmsColorSpaceSignature space = cmsGetColorSpace(source.get());
  const bool palette = image.GetBpp() <= 8;
  if (space == cmsSigRgbData && !palette) {
    const Transform transform = ToSrgb(source.get(), TYPE_BGR_8, TYPE_BGR_8, 0);
    if (!transform) return false;
    ConvertRows(image, transform.get());
  } else if (space == cmsSigRgbData ||
             (space == cmsSigGrayData && palette && image.IsGrayScale())) {
    const bool grey = space == cmsSigGrayData;
    const Transform transform =
        ToSrgb(source.get(), grey ? TYPE_GRAY_16 : TYPE_BGR_16, TYPE_BGR_16, cmsFLAGS_NOOPTIMIZE);
    if (!transform) return false;
    ConvertPalette(image, transform.get(), grey);
  } else {
    return false;
  }
  image.SetIccProfile({});
  return true;
}
