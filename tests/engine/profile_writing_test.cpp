#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/cx_image.h"
#include "profile_fixtures.h"
#include "test_images.h"

namespace {

// Every encoder that writes profiles writes one only beside pixels of its own
// colour space, as it stores them: RGB beside colour, grey beside grey.
TEST(ProfileWriting, AProfileGoesOnlyWithPixelsOfItsSpace) {
  struct Format {
    const char* name;
    uint32_t type;
    bool storesGrey;  // a grey image goes out as grey samples
  };
  const Format formats[] = {{"JPEG", kFormatJpeg, true},
                            {"PNG", kFormatPng, true},
                            {"TIFF", kFormatTiff, true},
                            {"WebP", kFormatWebp, false},
                            {"AVIF", kFormatAvif, false}};
  struct Profile {
    const char* name;
    std::vector<uint8_t> bytes;
    bool rgb, grey;
  };
  const Profile profiles[] = {{"RGB", LinearRgbProfile(), true, false},
                              {"grey", LinearGreyProfile(), false, true},
                              {"CMYK", InkCmykProfile(), false, false},
                              {"Lab", LabProfile(), false, false}};
  for (const Format& f : formats)
    for (const Profile& p : profiles)
      for (const bool greyImage : {false, true}) {
        SCOPED_TRACE(std::string(f.name) + ", " + p.name + (greyImage ? " on grey" : " on colour"));
        CxImage image = greyImage ? MakeGreyImage(24, 16, 3) : MakePlasma(24, 16, 3);
        image.SetIccProfile(p.bytes);
        const CxImage back = RoundTrip(image, f.type);
        ASSERT_TRUE(back.IsValid());
        const bool stored = greyImage && f.storesGrey ? p.grey : p.rgb;
        EXPECT_EQ(back.GetIccProfile(), stored ? p.bytes : std::vector<uint8_t>{});
      }
}

// The colour and alpha a viewer shows, the transparent index included.
RgbQuad Shown(const CxImage& image, uint32_t x, uint32_t y) {
  RgbQuad c = image.GetPixelColor(x, y);
  if (image.GetBpp() <= 8 && image.GetPixelIndex(x, y) == image.GetTransIndex()) c.rgbReserved = 0;
  return c;
}

// A grey image goes into PNG as grey samples (with an alpha plane as grey
// and alpha), and comes back as it was.
TEST(ProfileWriting, GreyImagesGoIntoPngAsGrey) {
  CxImage withAlpha = MakeGreyImage(24, 16, 4);
  ASSERT_TRUE(withAlpha.AlphaCreate());
  for (uint32_t x = 0; x < 24; ++x) withAlpha.AlphaScanLine(5)[x] = static_cast<uint8_t>(x * 10);
  CxImage keyed = MakeGreyImage(24, 16, 5);
  keyed.SetTransIndex(7);
  CxImage fourBits = MakeSolidImage(8, 8, RgbQuad{0, 0, 0, 0}, 4);
  fourBits.SetGrayPalette();
  fourBits.SetPixelIndex(3, 3, 12);
  for (const CxImage* image : {&withAlpha, &keyed, &fourBits}) {
    const std::vector<uint8_t> png = EncodeToBytes(*image, kFormatPng);
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[25] & 2, 0) << "IHDR colour type " << int{png[25]};  // no colour bit
    const CxImage back = DecodeFromBytes(png, kFormatPng);
    ASSERT_EQ(back.GetWidth(), image->GetWidth());
    ASSERT_EQ(back.GetHeight(), image->GetHeight());
    for (uint32_t y = 0; y < back.GetHeight(); ++y)
      for (uint32_t x = 0; x < back.GetWidth(); ++x)
        ASSERT_EQ(Shown(back, x, y), Shown(*image, x, y)) << x << "," << y;
  }
}

}  // namespace
