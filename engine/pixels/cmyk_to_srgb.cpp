/*
 * Converts CMYK rows to B, G, R through an lcms2 transform that the constructor makes and the
 * destructor frees. When no transform can be made, Convert falls back to integer arithmetic on
 * each pixel.
 */
#include "pixels/cmyk_to_srgb.h"

#include <lcms2.h>

#include <limits>

#include "pixels/icc_profile.h"

namespace {

cmsHTRANSFORM MakeTransform(const std::vector<uint8_t>& profile, bool inverted) {
  // The size test keeps the cast to lcms2's 32-bit length from cutting the value short.
  if (IccProfileSpace(profile) != IccSpace::Cmyk ||
      profile.size() > std::numeric_limits<cmsUInt32Number>::max())
    return nullptr;
  cmsHPROFILE cmyk =
      cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  if (!cmyk) return nullptr;
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform = nullptr;
  if (srgb && cmsGetColorSpace(cmyk) == cmsSigCmykData)
    transform = cmsCreateTransform(cmyk, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, srgb, TYPE_BGR_8,
                                   INTENT_PERCEPTUAL, 0);
  // The transform does not need the profiles once it exists, so both are closed on success and
  // failure alike.
  if (srgb) cmsCloseProfile(srgb);
  cmsCloseProfile(cmyk);
  return transform;
}

}  // namespace

CmykToSrgb::CmykToSrgb(const std::vector<uint8_t>& profile, bool inverted)
    : m_transform(MakeTransform(profile, inverted)), m_inverted(inverted) {}

CmykToSrgb::~CmykToSrgb() {
  if (m_transform) cmsDeleteTransform(m_transform);
}

void CmykToSrgb::Convert(const uint8_t* cmyk, uint8_t* bgr, uint32_t width) const {
  if (m_transform) {
    cmsDoTransform(m_transform, cmyk, bgr, width);
    return;
  }
  // XOR with 255 turns v into 255 - v, so below 255 always means no ink. Plain c = 0, k = 55
  // become 255 and 200, giving red (51000 + 127) / 255 = 200.
  const int flip = m_inverted ? 0 : 255;
  for (uint32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const int c = cmyk[0] ^ flip, m = cmyk[1] ^ flip, y = cmyk[2] ^ flip, k = cmyk[3] ^ flip;
    bgr[0] = static_cast<uint8_t>((y * k + 127) / 255);
    bgr[1] = static_cast<uint8_t>((m * k + 127) / 255);
    bgr[2] = static_cast<uint8_t>((c * k + 127) / 255);
  }
}
