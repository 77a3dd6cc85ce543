#include "profile_fixtures.h"

#include <lcms2.h>

#include <cmath>

namespace {

// The profile's bytes; closes the profile.
std::vector<uint8_t> SavedProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  std::vector<uint8_t> bytes;
  if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
    bytes.resize(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
  }
  if (profile) cmsCloseProfile(profile);
  return bytes;
}

std::vector<uint8_t> LinearRgbOn(const cmsCIExyY& white) {
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(linear);
  return SavedProfile(profile);
}

}  // namespace

std::vector<uint8_t> SrgbProfile() {
  static const std::vector<uint8_t> bytes = SavedProfile(cmsCreate_sRGBProfile());
  return bytes;
}

std::vector<uint8_t> LinearRgbProfile() {
  static const std::vector<uint8_t> bytes = [] {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    return LinearRgbOn(white);
  }();
  return bytes;
}

std::vector<uint8_t> LinearRgbProfileOnD50() {
  static const std::vector<uint8_t> bytes = LinearRgbOn(*cmsD50_xyY());
  return bytes;
}

std::vector<uint8_t> LinearGreyProfile() {
  static const std::vector<uint8_t> bytes = [] {
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    cmsFreeToneCurve(linear);
    return SavedProfile(profile);
  }();
  return bytes;
}

std::vector<uint8_t> LabProfile() {
  static const std::vector<uint8_t> bytes = SavedProfile(cmsCreateLab4Profile(nullptr));
  return bytes;
}

int SrgbFromLinear(int value) {
  const double v = value / 255.0;
  const double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(encoded * 255));
}
