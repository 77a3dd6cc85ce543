/*
 * Builds ICC profiles in memory with lcms2, converts sRGB samples to CMYK through a given profile,
 * and encodes linear values as sRGB. The public profile functions keep their bytes in
 * function-local statics and return copies, so a caller may alter what it gets. The CMYK profile
 * comes from a small ink model: one sampler turns ink into Lab, another goes back, and each fills
 * a lookup table that becomes a profile tag. Every saved profile ends in SavedProfile, which also
 * closes it.
 */
#include "profile_fixtures.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>

namespace {

// The profile's bytes; closes the profile.
std::vector<uint8_t> SavedProfile(cmsHPROFILE profile) {
  // Saving takes two passes: a null buffer only asks for the size, then the second call fills the
  // buffer. A null profile or a failed pass gives an empty vector.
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
  // One curve serves all three channels. The profile keeps its own copy, so the curve is freed
  // once, straight after.
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(linear);
  return SavedProfile(profile);
}

// The ink's spread: the share of paper a nominal coverage c really covers.
double Spread(double c) { return 1 - std::pow(1 - c, 1.6); }
// Inverse of Spread: coverage 0.5 spreads to 1 - 0.5^1.6 = 0.67, and 0.67 comes back as 0.5. An
// argument above 1 would give pow a negative base and a NaN.
double Unspread(double covered) { return 1 - std::pow(1 - covered, 1 / 1.6); }

struct InkTransforms {
  cmsHTRANSFORM srgbToLab;
  cmsHTRANSFORM labToSrgb;
};

// CMYK (0xFFFF full ink) to Lab: each colour ink takes its share of the
// light, black takes its share of the rest.
int InkToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto* t = static_cast<const InkTransforms*>(cargo);
  // Cyan, magenta and yellow darken red, green and blue in turn. With cyan and black both at half
  // coverage, paper is 0.33 and red is 0.33 * 0.33 = 0.11, while green and blue stay at 0.33.
  const double paper = 1 - Spread(in[3] / 65535.0);
  double rgb[3];
  for (int i = 0; i < 3; ++i) rgb[i] = (1 - Spread(in[i] / 65535.0)) * paper;
  cmsCIELab lab;
  cmsDoTransform(t->srgbToLab, rgb, &lab, 1);
  cmsFloat2LabEncoded(out, &lab);
  return TRUE;
}

// Lab to CMYK: as much black as the darkest channel allows, the colour inks
// for the rest.
int LabToInk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto* t = static_cast<const InkTransforms*>(cargo);
  cmsCIELab lab;
  cmsLabEncoded2Float(&lab, in);
  double rgb[3];
  cmsDoTransform(t->labToSrgb, &lab, rgb, 1);
  // The Lab grid reaches colours outside sRGB, whose channels can leave 0..1, the range the ink
  // formula needs.
  for (double& v : rgb) v = std::clamp(v, 0.0, 1.0);
  const double paper = std::max({rgb[0], rgb[1], rgb[2]});
  auto ink = [](double covered) {
    return static_cast<cmsUInt16Number>(std::lround(Unspread(covered) * 65535));
  };
  // For rgb 0.2, 0.4, 0.8 paper is 0.8, so black covers 0.2 and the colour inks cover 0.75, 0.5
  // and 0. At paper 0 black does it all, and the division by zero is avoided.
  out[3] = ink(1 - paper);
  for (int i = 0; i < 3; ++i) out[i] = paper > 0 ? ink(1 - rgb[i] / paper) : 0;
  return TRUE;
}

cmsPipeline* SampledPipeline(int in, int out, int points, cmsSAMPLER16 sampler,
                             InkTransforms& cargo) {
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, static_cast<cmsUInt32Number>(in),
                                           static_cast<cmsUInt32Number>(out));
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, static_cast<cmsUInt32Number>(points),
                                           static_cast<cmsUInt32Number>(in),
                                           static_cast<cmsUInt32Number>(out), nullptr);
  // The sampler runs once per grid node and its output becomes the node's value: 9 points on 4
  // inks make 6561 nodes, 17 points on 3 Lab axes 4913.
  cmsStageSampleCLut16bit(table, sampler, &cargo, 0);
  // The table between identity curves, as the ICC's lutAToBType and
  // lutBToAType store it.
  cmsPipelineInsertStage(
      pipeline, cmsAT_END,
      cmsStageAllocToneCurves(nullptr, static_cast<cmsUInt32Number>(in), nullptr));
  cmsPipelineInsertStage(pipeline, cmsAT_END, table);
  cmsPipelineInsertStage(
      pipeline, cmsAT_END,
      cmsStageAllocToneCurves(nullptr, static_cast<cmsUInt32Number>(out), nullptr));
  return pipeline;
}

std::vector<uint8_t> MakeInkCmykProfile() {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  InkTransforms t{cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0),
                  cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0)};
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  // Version 4 makes lcms2 store the tables as lutAToBType and lutBToAType, and matches the Lab
  // encoding used in the samplers.
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsMLU* name = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(name, "en", "US", "Newsprint ink");
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, name);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsPipeline* toLab = SampledPipeline(4, 3, 9, InkToLab, t);
  cmsPipeline* toInk = SampledPipeline(3, 4, 17, LabToInk, t);
  // cmsWriteTag keeps a copy, so the pipelines can be freed below. The tags numbered 0 serve the
  // perceptual intent, which CmykFromSrgb asks for.
  cmsWriteTag(profile, cmsSigAToB0Tag, toLab);
  cmsWriteTag(profile, cmsSigBToA0Tag, toInk);
  cmsPipelineFree(toLab);
  cmsPipelineFree(toInk);
  cmsMLUfree(name);
  cmsDeleteTransform(t.srgbToLab);
  cmsDeleteTransform(t.labToSrgb);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  return SavedProfile(profile);
}

}  // namespace

std::vector<uint8_t> InkCmykProfile() {
  static const std::vector<uint8_t> bytes = MakeInkCmykProfile();
  return bytes;
}

std::vector<uint8_t> CmykFromSrgb(const std::vector<uint8_t>& rgb,
                                  const std::vector<uint8_t>& cmykProfile, bool inverted) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE cmyk =
      cmsOpenProfileFromMem(cmykProfile.data(), static_cast<cmsUInt32Number>(cmykProfile.size()));
  cmsHTRANSFORM t = cmsCreateTransform(
      srgb, TYPE_RGB_8, cmyk, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
  // An incomplete last triple is dropped: 7 bytes make 2 pixels and 8 output samples. Without a
  // transform the result keeps that size and stays all zero.
  const size_t pixels = rgb.size() / 3;
  std::vector<uint8_t> out(4 * pixels);
  if (t) cmsDoTransform(t, rgb.data(), out.data(), static_cast<cmsUInt32Number>(pixels));
  if (t) cmsDeleteTransform(t);
  if (cmyk) cmsCloseProfile(cmyk);
  cmsCloseProfile(srgb);
  return out;
}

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
  // Of the whole values 0 to 255 only 0 takes the straight part, since 1 / 255 = 0.0039 is above
  // the threshold; 1 becomes 13 and 128 becomes 188.
  const double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(encoded * 255));
}
