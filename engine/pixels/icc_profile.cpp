#include "pixels/icc_profile.h"

#include <lcms2.h>

#include "byte_order.h"

namespace {

constexpr size_t kIccHeaderBytes = 128;

// lcms2 stamps a saved profile with the time it was made; a fixed date keeps
// the outputs of one conversion byte for byte the same from run to run.
void FixCreationDate(std::vector<uint8_t>& profile) {
  constexpr uint16_t kDate[6] = {2024, 1, 1, 0, 0, 0};  // ICC.1, section 4.2
  for (int i = 0; i < 6; ++i) {
    profile[24 + 2 * i] = static_cast<uint8_t>(kDate[i] >> 8);
    profile[25 + 2 * i] = static_cast<uint8_t>(kDate[i]);
  }
}

std::vector<uint8_t> MakeSrgbProfile() {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  if (!srgb) return {};
  cmsUInt32Number size = 0;
  std::vector<uint8_t> bytes;
  if (cmsSaveProfileToMem(srgb, nullptr, &size) && size > 0) {
    bytes.resize(size);
    if (!cmsSaveProfileToMem(srgb, bytes.data(), &size) || size < kIccHeaderBytes)
      bytes.clear();
    else
      FixCreationDate(bytes);
  }
  cmsCloseProfile(srgb);
  return bytes;
}

}  // namespace

IccSpace IccProfileSpace(const std::vector<uint8_t>& profile) {
  if (profile.size() < kIccHeaderBytes) return IccSpace::None;
  switch (LoadBe32(profile.data() + 16)) {
    case cmsSigGrayData: return IccSpace::Grey;
    case cmsSigRgbData: return IccSpace::Rgb;
    case cmsSigCmykData: return IccSpace::Cmyk;
    default: return IccSpace::Other;
  }
}

bool ProfileFitsPixels(const std::vector<uint8_t>& profile, bool greyPixels) {
  return IccProfileSpace(profile) == (greyPixels ? IccSpace::Grey : IccSpace::Rgb);
}

const std::vector<uint8_t>& SrgbIccProfile() {
  static const std::vector<uint8_t> profile = MakeSrgbProfile();
  return profile;
}
