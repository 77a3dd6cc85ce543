// What every codec must do alike, as one table over the formats: save a
// file, probe it and load it back; fail when the stream refuses bytes; refuse
// an image over the pixel limit; and drop alpha where the format cannot hold
// it.
#include <gtest/gtest.h>

#include <string>

#include "codecs/codec.h"
#include "failing_stream.h"
#include "image/cx_image.h"
#include "pixel_limit_guard.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

struct FormatCase {
  const char* name;
  uint32_t type;
  CxImage image;
  bool lossless;
};

CxImage Photo(uint32_t w, uint32_t h, uint32_t seed, uint8_t quality) {
  CxImage img = MakePlasma(w, h, seed);
  img.SetJpegQuality(quality);
  return img;
}

std::vector<FormatCase> Formats() {
  return {{"BMP", kFormatBmp, MakePaletteImage(21, 9, 4, 5, 9), true},
          {"PCX", kFormatPcx, MakePaletteImage(20, 11, 8, 9, 100), true},
          {"GIF", kFormatGif, MakePaletteImage(19, 7, 8, 3, 256), true},
          {"PNG", kFormatPng, MakePaletteImage(17, 13, 8, 4, 60), true},
          {"TIFF", kFormatTiff, MakePlasma(23, 15, 6), true},
          {"JPEG", kFormatJpeg, Photo(64, 48, 7, 95), false}};
}

}  // namespace

TEST(CodecFiles, SaveProbeAndLoadAgree) {
  TempDir dir;
  for (const FormatCase& f : Formats()) {
    SCOPED_TRACE(f.name);
    const std::string path = dir.File(std::string("a.") + f.name);
    ASSERT_TRUE(f.image.Save(path, f.type));
    ImageHeader header;
    ASSERT_TRUE(ProbeImage(path, kFormatUnknown, header));
    EXPECT_EQ(header.type, f.type);
    EXPECT_EQ(header.width, f.image.GetWidth());
    EXPECT_EQ(header.height, f.image.GetHeight());
    EXPECT_EQ(header.bpp, f.image.GetBpp());
    CxImage back;
    ASSERT_TRUE(back.Load(path, kFormatUnknown)) << back.GetLastError();
    EXPECT_EQ(back.GetType(), f.type);
    if (f.lossless) {
      std::string why;
      EXPECT_TRUE(SamePixels(back, f.image, &why)) << why;
    } else {
      EXPECT_GT(Psnr(back, f.image), 25.0);  // the same picture, within JPEG loss
    }
  }
}

TEST(CodecFiles, EncodersFailWhenTheStreamRefusesBytes) {
  for (const FormatCase& f : Formats()) {
    // TIFF needs a stream it can seek in; its own tests fill a seekable one.
    if (f.type == kFormatTiff) continue;
    SCOPED_TRACE(f.name);
    const size_t full = EncodeToBytes(f.image, f.type).size();
    ASSERT_GT(full, 2u);
    for (size_t capacity : {size_t{0}, size_t{20}, full / 2, full - 1}) {
      FailingStream out(capacity);
      EXPECT_FALSE(f.image.Encode(out, f.type)) << capacity;
    }
    FailingStream roomy(full);
    EXPECT_TRUE(f.image.Encode(roomy, f.type));
  }
}

TEST(CodecFiles, DecodersRefuseImagesOverThePixelLimit) {
  for (const FormatCase& f : Formats()) {
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> bytes = EncodeToBytes(f.image, f.type);
    ASSERT_FALSE(bytes.empty());
    const uint64_t pixels = uint64_t{f.image.GetWidth()} * f.image.GetHeight();
    const PixelLimitGuard limit(pixels - 1);
    CxImage img;
    EXPECT_FALSE(img.Decode(bytes.data(), bytes.size(), f.type));
    limit.Set(pixels);
    EXPECT_TRUE(img.Decode(bytes.data(), bytes.size(), f.type)) << img.GetLastError();
  }
}

TEST(CodecFiles, FormatsWithoutAlphaDropIt) {
  for (const uint32_t type : {kFormatBmp, kFormatPcx, kFormatJpeg}) {
    SCOPED_TRACE(type);
    CxImage img = MakePlasma(6, 4, 8);
    ASSERT_TRUE(img.AlphaCreate());
    img.AlphaScanLine(2)[5] = 7;
    const CxImage back = RoundTrip(img, type);
    ASSERT_TRUE(back.IsValid());
    EXPECT_FALSE(back.AlphaIsValid());
    if (type != kFormatJpeg) {
      img.AlphaDelete();
      EXPECT_TRUE(SamePixels(back, img));
    }
  }
}
