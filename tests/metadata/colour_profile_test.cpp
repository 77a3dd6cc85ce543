/*
 * Checks the conversion of images to sRGB by their ICC profile, and the choice made before
 * encoding whether a profile may stay. Both functions work in place, so the tests keep an
 * untouched copy, attach a profile to the other and compare the two afterwards. Profiles with a
 * linear tone curve make the right answer computable: ExpectSrgbOfLinear puts each original
 * channel through the sRGB curve. The other tests look at what must survive: palette indices,
 * alpha, and images that cannot be converted.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "image/cx_image.h"
#include "metadata/colour_profile.h"
#include "photo_fixtures.h"
#include "pixels/icc_profile.h"
#include "profile_fixtures.h"
#include "test_images.h"

namespace {

// Rows of steps from black to white, dense in the shadows where the tone
// curves differ most, in all channels at once and in each alone.
CxImage Steps() {
  static constexpr uint8_t kSteps[] = {0,  1,  2,  3,  4,   6,   8,   12,  16, 24,
                                       32, 48, 64, 96, 128, 160, 192, 224, 255};
  CxImage image;
  // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot stand in
  // a function that returns an image.
  EXPECT_TRUE(image.Create(std::size(kSteps), 4, 24));
  for (uint32_t x = 0; x < std::size(kSteps); ++x) {
    const uint8_t v = kSteps[x];
    image.SetPixelColor(x, 0, {v, v, v, 0});
    image.SetPixelColor(x, 1, {v, 0, 0, 0});
    image.SetPixelColor(x, 2, {0, v, 0, 0});
    image.SetPixelColor(x, 3, {0, 0, v, 0});
  }
  return image;
}

// Channels are compared one by one, which holds only for profiles that change the tone curve and
// do not mix channels; a zero channel must stay near zero. Colours are read through GetPixelColor,
// so palette images work too. The tolerance of 2 leaves room for rounding.
void ExpectSrgbOfLinear(const CxImage& converted, const CxImage& linear) {
  for (uint32_t y = 0; y < linear.GetHeight(); ++y)
    for (uint32_t x = 0; x < linear.GetWidth(); ++x) {
      const RgbQuad in = linear.GetPixelColor(x, y), out = converted.GetPixelColor(x, y);
      EXPECT_NEAR(out.rgbRed, SrgbFromLinear(in.rgbRed), 2) << x << "," << y;
      EXPECT_NEAR(out.rgbGreen, SrgbFromLinear(in.rgbGreen), 2) << x << "," << y;
      EXPECT_NEAR(out.rgbBlue, SrgbFromLinear(in.rgbBlue), 2) << x << "," << y;
    }
}

TEST(ConvertToSrgb, LinearProfileGetsTheSrgbToneCurve) {
  const CxImage linear = Steps();
  CxImage image = linear;
  image.SetIccProfile(LinearRgbProfile());
  ASSERT_TRUE(ConvertToSrgb(image));
  ExpectSrgbOfLinear(image, linear);
  // With the default tag the profile is removed after conversion; left in place, it would be
  // applied to the pixels a second time.
  EXPECT_TRUE(image.GetIccProfile().empty());
}

TEST(ConvertToSrgb, PaletteImagesConvertTheirPaletteAndKeepTheirIndices) {
  CxImage image = MakePaletteImage(16, 8, 4, 3);
  image.SetTransIndex(2);
  // Copied after the transparent index is set but before the profile is, so it holds the original
  // colours and indices.
  const CxImage before = image;
  image.SetIccProfile(LinearRgbProfile());
  ASSERT_TRUE(ConvertToSrgb(image));
  ExpectSrgbOfLinear(image, before);
  // Same indices with converted colours mean that the palette entries changed in place. Reordering
  // them would leave the transparent index pointing at another colour.
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 16; ++x)
      ASSERT_EQ(image.GetPixelIndex(x, y), before.GetPixelIndex(x, y));
  EXPECT_EQ(image.GetTransIndex(), 2);
}

TEST(ConvertToSrgb, GreyProfileOnAGreyImage) {
  const CxImage before = MakeGreyImage(16, 16, 4);
  CxImage image = before;
  image.SetIccProfile(LinearGreyProfile());
  ASSERT_TRUE(ConvertToSrgb(image));
  ExpectSrgbOfLinear(image, before);
}

// Grey pixels that became colour ones (resized, watermarked) keep their grey
// profile's tone curve: each channel goes through it.
TEST(ConvertToSrgb, GreyProfileOnColourPixelsGoesThroughEachChannel) {
  for (const CxImage& before : {MakePlasma(16, 8, 6), MakePaletteImage(16, 8, 8, 6)}) {
    CxImage image = before;
    image.SetIccProfile(LinearGreyProfile());
    ASSERT_TRUE(ConvertToSrgb(image, SrgbTag::Keep));
    ExpectSrgbOfLinear(image, before);
    // SrgbTag::Keep replaces the grey profile with the sRGB one, where the default leaves none.
    EXPECT_EQ(image.GetIccProfile(), SrgbIccProfile());
  }
}

// Before encoding, a profile stays only beside pixels of its own space as
// they are stored; pixels out of it become sRGB, tagged so.
TEST(FitProfileToPixels, KeepsMatchingProfilesAndConvertsTheRest) {
  const struct {
    const char* label;
    CxImage image;
    std::vector<uint8_t> profile;
    // Handed to FitProfileToPixels as its own argument: whether the pixels are stored as grey,
    // which decides if a grey or an RGB profile matches.
    bool storedGrey;
    bool converted;  // else unchanged
    // Empty for Lab and CMYK: the profile is dropped and the pixels stay as they were.
    std::vector<uint8_t> after;
  } cases[] = {
      {"RGB on colour", MakePlasma(16, 8, 6), LinearRgbProfile(), false, false, LinearRgbProfile()},
      {"grey on grey", MakeGreyImage(16, 8, 6), LinearGreyProfile(), true, false,
       LinearGreyProfile()},
      {"grey on colour", MakePlasma(16, 8, 6), LinearGreyProfile(), false, true, SrgbIccProfile()},
      {"RGB on grey", MakeGreyImage(16, 8, 6), LinearRgbProfile(), true, true, SrgbIccProfile()},
      {"Lab", MakePlasma(16, 8, 6), LabProfile(), false, false, {}},
      {"CMYK", MakePlasma(16, 8, 6), InkCmykProfile(), false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CxImage image = c.image;
    image.SetIccProfile(c.profile);
    FitProfileToPixels(image, c.storedGrey);
    EXPECT_EQ(image.GetIccProfile(), c.after);
    if (c.converted) {
      ExpectSrgbOfLinear(image, c.image);
    } else {
      EXPECT_TRUE(SamePixels(image, c.image));
    }
  }
}

TEST(ConvertToSrgb, SrgbProfileKeepsTheColours) {
  const CxImage before = MakePlasma(32, 16, 5);
  CxImage image = before;
  image.AlphaCreate();
  // A single odd alpha value, at column 4 of row 3, shows whether the conversion leaves alpha in
  // its place.
  image.AlphaScanLine(3)[4] = 77;
  image.SetIccProfile(SrgbProfile());
  ASSERT_TRUE(ConvertToSrgb(image));
  // Alpha is removed from a copy, so the colour comparison runs against an image without alpha
  // while the original keeps its alpha for the checks below.
  CxImage opaque = image;
  opaque.AlphaDelete();
  EXPECT_LE(MaxColourDifference(opaque, before), 1);
  ASSERT_TRUE(image.AlphaIsValid());
  EXPECT_EQ(image.AlphaScanLine(3)[4], 77);
}

// Nothing usable to convert from: the image stays as it was, profile and all.
TEST(ConvertToSrgb, LeavesImagesWithoutAUsableProfileAlone) {
  // Half a profile starts like a real one but ends early, unlike the four bytes of the "not a
  // profile" case.
  std::vector<uint8_t> cut = LinearRgbProfile();
  cut.resize(cut.size() / 2);
  const struct {
    const char* label;
    CxImage image;
    std::vector<uint8_t> profile;
  } cases[] = {
      {"no profile", MakePlasma(16, 8, 6), {}},
      {"not a profile", MakePlasma(16, 8, 6), {1, 2, 3, 4}},
      {"cut profile", MakePlasma(16, 8, 6), cut},
      {"Lab profile", MakePlasma(16, 8, 6), LabProfile()},
      {"no pixels", CxImage(), SrgbProfile()},
  };
  for (const auto& c : cases) {
    CxImage image = c.image;
    image.SetIccProfile(c.profile);
    EXPECT_FALSE(ConvertToSrgb(image)) << c.label;
    // Pixels can be compared only where there are some; for the empty image it is enough that both
    // are still invalid.
    EXPECT_TRUE(image.IsValid() ? SamePixels(image, c.image) : !c.image.IsValid()) << c.label;
    // Even a Lab profile stays here, whereas FitProfileToPixels removes it.
    EXPECT_EQ(image.GetIccProfile(), c.profile) << c.label;
  }
}

}  // namespace
