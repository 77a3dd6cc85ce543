#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion_options.h"
#include "file_conversion.h"
#include "image/cx_image.h"
#include "libjpeg_files.h"
#include "pixels/icc_profile.h"
#include "profile_fixtures.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

// How colour profiles come through a conversion: a profile is written only
// beside pixels of its own colour space; pixels converted to another space
// are tagged with that space's profile.
class ProfileRun : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir.File(name);
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }

  // The output decoded, converted to the format ("JPG", "PNG", ...).
  CxImage Convert(const std::string& source, const char* format) {
    options.szFormat = format;
    const PreparedFile file = PrepareFile(SourceFile(source), options, dir.Path());
    EXPECT_EQ(file.failure, FileFailure::None) << source << " to " << format;
    EXPECT_EQ(file.kind, ProduceKind::StillImage);
    return DecodeFromBytes(ReadFileBytes(file.output.TempPath()));
  }

  TempDir dir;
  ConversionOptions options;
};

// A CMYK photo with its profile comes out in sRGB, tagged sRGB, in every
// other format that holds profiles: never with the CMYK profile beside RGB
// pixels. (To JPEG unchanged it is copied, CMYK pixels and profile alike.)
TEST_F(ProfileRun, CmykPhotosComeOutAsSrgb) {
  const CxImage picture = MakePlasma(64, 48, 8);
  std::vector<uint8_t> rgb;
  for (uint32_t y = 0; y < picture.GetHeight(); ++y)
    for (uint32_t x = 0; x < picture.GetWidth(); ++x) {
      const RgbQuad c = picture.GetPixelColor(x, y);
      rgb.insert(rgb.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
    }
  const JpegSamples cmyk{64, 48, 4, CmykFromSrgb(rgb, InkCmykProfile(), true)};
  const std::string source =
      Put("cmyk.jpg",
          WriteJpegWithLibjpeg(cmyk, {.space = JCS_CMYK, .quality = 98, .icc = InkCmykProfile()}));
  for (const char* format : {"TIF", "PNG", "BMP"}) {
    SCOPED_TRACE(format);
    const CxImage out = Convert(source, format);
    EXPECT_GE(Psnr(out, picture), 28.0);
    const bool holdsProfiles = std::string(format) != "BMP";
    EXPECT_EQ(out.GetIccProfile(), holdsProfiles ? SrgbIccProfile() : std::vector<uint8_t>{});
  }
}

// A grey image with a grey profile keeps it while it stays grey; resized
// (which makes colour pixels) or written where only colour goes, it is
// converted from the grey profile and tagged sRGB.
TEST_F(ProfileRun, AGreyProfileStaysWithGreyPixels) {
  const CxImage grey = MakeGreyImage(40, 30, 9);
  CxImage profiled = grey;
  profiled.SetIccProfile(LinearGreyProfile());
  const std::string png = Put("grey.png", EncodeToBytes(profiled, kFormatPng));
  const std::string tif = Put("grey.tif", EncodeToBytes(profiled, kFormatTiff));

  for (const char* format : {"PNG", "JPG", "TIF"}) {
    SCOPED_TRACE(std::string("kept grey as ") + format);
    const CxImage out = Convert(format == std::string("PNG") ? tif : png, format);
    EXPECT_EQ(out.GetBpp(), 8u);
    EXPECT_TRUE(out.IsGrayScale());
    EXPECT_EQ(out.GetIccProfile(), LinearGreyProfile());
  }

  options.SetResize(true);
  options.nResizeType = ResizeMode::IgnoreRatio;
  options.nWidth = 40;
  options.nHeight = 30;  // the same size, but resampled into colour pixels
  options.bDontEnlarge = false;
  for (const char* format : {"PNG", "TIF", "WEBP"}) {
    SCOPED_TRACE(std::string("resized as ") + format);
    const CxImage out = Convert(png, format);
    EXPECT_EQ(out.GetIccProfile(), SrgbIccProfile());
    for (uint32_t x : {3u, 17u, 31u}) {
      const uint8_t v = grey.GetPixelColor(x, 11).rgbRed;
      EXPECT_NEAR(out.GetPixelColor(x, 11).rgbGreen, SrgbFromLinear(v), 12) << x;
    }
  }
}

}  // namespace
