/*
 * Decides, format by format, whether a palette image can be stored as grey samples, and which ICC
 * profile may go with the pixels written. EncodesAsGrey picks the format's rule; PNG and TIFF
 * share the full-ramp test.
 */
#include "codecs/grey_encoding.h"

#include "image/grey_ramp.h"
#include "image/image_format_type.h"
#include "pixels/icc_profile.h"

namespace {

bool OnFullGreyRamp(const CxImage& image) {
  const uint32_t bpp = image.GetBpp();
  // A 4-bit image needs exactly 16 entries. Depth is tested first, since shifting by 32 would be
  // undefined.
  return bpp <= 8 && image.GetNumColors() == (1u << bpp) &&
         IsGreyRamp(image.GetPalette(), image.GetNumColors());
}

}  // namespace

bool JpegEncodesAsGrey(const CxImage& image) { return image.GetBpp() <= 8 && image.IsGrayScale(); }

bool PngEncodesAsGrey(const CxImage& image) {
  return OnFullGreyRamp(image) && (!image.AlphaIsValid() || image.GetBpp() == 8);
}

bool TiffEncodesAsGrey(const CxImage& image) {
  return image.GetBpp() == 8 && OnFullGreyRamp(image);
}

bool EncodesAsGrey(const CxImage& image, uint32_t imageType) {
  switch (imageType) {
    case kFormatJpeg: return JpegEncodesAsGrey(image);
    case kFormatPng: return PngEncodesAsGrey(image);
    case kFormatTiff: return TiffEncodesAsGrey(image);
    default: return false;
  }
}

const std::vector<uint8_t>& ProfileToWrite(const CxImage& image, bool greyPixels) {
  // Static because it is returned by reference.
  static const std::vector<uint8_t> kNone;
  const std::vector<uint8_t>& icc = image.GetIccProfile();
  return ProfileFitsPixels(icc, greyPixels) ? icc : kNone;
}
