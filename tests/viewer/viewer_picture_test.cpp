// Decoding a file for the viewer: kinds, upright pictures, the shrink on
// load of fitted JPEGs, transparency and the pixel budget.
#include <gtest/gtest.h>

#include "image/cx_image.h"
#include "photo_fixtures.h"
#include "temp_dir.h"
#include "test_images.h"
#include "viewer_files.h"
#include "viewer_picture.h"

namespace {

using Kind = ViewerPicture::Kind;

// Asks for a picture fitted to the given screen. The other fields keep their defaults; the tests
// pass {} where they want the full pixels.
PictureRequest Fitted(ScreenSize screen) {
  PictureRequest request;
  request.fitScreen = screen;
  return request;
}

TEST(ViewerPicture, TellsWhatAFileHolds) {
  TempDir dir;
  const std::string still = WritePicture(dir.File("a.png"), 30, 20, kFormatPng);
  const std::string gif = WriteAnimatedGif(dir.File("moving.gif"), 3);
  const std::string webp = WriteAnimatedWebp(dir.File("moving.webp"), 3);
  const std::string broken = WriteCorruptFile(dir.File("broken.jpg"));

  EXPECT_EQ(DecodeViewerPicture(dir.File("gone.png"), {}).kind, Kind::Missing);
  const ViewerPicture undecodable = DecodeViewerPicture(broken, {});
  EXPECT_EQ(undecodable.kind, Kind::Undecodable);
  // A file that is there but cannot be decoded still reports a stamp that exists.
  EXPECT_TRUE(undecodable.stamp.exists);

  const ViewerPicture picture = DecodeViewerPicture(still, {});
  ASSERT_EQ(picture.kind, Kind::Still);
  EXPECT_EQ(picture.width, 30);
  EXPECT_EQ(picture.height, 20);
  EXPECT_EQ(picture.pixels.format(), QImage::Format_RGB32);

  for (const std::string& path : {gif, webp}) {
    SCOPED_TRACE(path);
    const ViewerPicture animation = DecodeViewerPicture(path, {});
    EXPECT_EQ(animation.kind, Kind::Animation);
    // An animation comes without decoded pixels, but with its frame count and size.
    EXPECT_TRUE(animation.pixels.isNull());
    EXPECT_EQ(animation.frames, 3);
    EXPECT_EQ(animation.width, 16);

    // Without animations (a preview into another format): the first frame.
    PictureRequest stills;
    stills.animations = false;
    const ViewerPicture first = DecodeViewerPicture(path, stills);
    ASSERT_EQ(first.kind, Kind::Still);
    EXPECT_EQ(first.pixels.size(), QSize(16, 12));
    // One file can give two results, so a first frame decoded as a still must not pass for the
    // animation that a default request wants.
    EXPECT_FALSE(Satisfies(first, {}));
    EXPECT_TRUE(Satisfies(first, stills));
  }
}

// Compares, pixel by pixel, what DisplayImageFrom makes with what the CxImage reports, for a
// plain, a palette and an alpha picture.
TEST(ViewerPicture, TheEnginesPixelsShowUnchanged) {
  CxImage withAlpha = MakePlasma(9, 7, 3);
  ASSERT_TRUE(withAlpha.AlphaCreate());
  withAlpha.AlphaScanLine(2)[4] = 0;
  withAlpha.AlphaScanLine(5)[1] = 128;
  for (const CxImage& image : {MakePlasma(9, 7, 2), MakePaletteImage(9, 7, 4), withAlpha}) {
    const QImage shown = DisplayImageFrom(image);
    ASSERT_EQ(shown.size(), QSize(9, 7));
    const bool alpha = image.AlphaIsValid();
    EXPECT_EQ(shown.format(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Converting to straight alpha undoes the premultiplying, so that colours can be compared.
    // This is exact only for opaque pixels: at alpha 0 each premultiplied component is 0 and the
    // colour is lost, hence the test for 255 below.
    const QImage plain = shown.convertToFormat(QImage::Format_ARGB32);
    for (uint32_t y = 0; y < 7; ++y)
      for (uint32_t x = 0; x < 9; ++x) {
        const RgbQuad c = image.GetPixelColor(x, y);
        const QRgb p = plain.pixel(static_cast<int>(x), static_cast<int>(y));
        ASSERT_EQ(qAlpha(p), c.rgbReserved) << x << "," << y;
        if (c.rgbReserved == 255) {
          ASSERT_EQ(p, qRgba(c.rgbRed, c.rgbGreen, c.rgbBlue, 255)) << x << "," << y;
        }
      }
  }
  EXPECT_TRUE(DisplayImageFrom(CxImage()).isNull());
}

// Orientation 6 in Exif stands for a quarter turn, so the width of 40 and height of 30 show that
// the picture was turned upright.
TEST(ViewerPicture, PhotosShowUprightByTheirOrientationTag) {
  TempDir dir;
  const CxImage upright = MakePlasma(40, 30, 5);
  const std::string path = dir.File("turned.jpg");
  ASSERT_TRUE(
      WriteFileBytes(path, TaggedFile(StoredFor(upright, 6), kFormatJpeg, {.orientation = 6})));
  const ViewerPicture picture = DecodeViewerPicture(path, {});
  ASSERT_EQ(picture.kind, Kind::Still);
  EXPECT_EQ(picture.width, 40);
  EXPECT_EQ(picture.height, 30);
  // The expected pixels come from loading the same JPEG, not from upright, because JPEG
  // compression changes pixels.
  EXPECT_EQ(picture.pixels, DisplayImageFrom(CxImage(path, kFormatJpeg)));
}

TEST(ViewerPicture, AFittedJpegMayBeShrunkOnLoad) {
  TempDir dir;
  const std::string jpeg = WritePicture(dir.File("big.jpg"), 1600, 1200, kFormatJpeg);
  const std::string png = WritePicture(dir.File("big.png"), 1600, 1200, kFormatPng);
  // The picture is four times this size each way, which leaves room to shrink: the decoded width
  // may be anything from 400 to 1599.
  const ScreenSize screen{400, 300};

  const ViewerPicture fitted = DecodeViewerPicture(jpeg, Fitted(screen));
  ASSERT_EQ(fitted.kind, Kind::Still);
  EXPECT_TRUE(fitted.reduced);
  EXPECT_EQ(fitted.width, 1600);  // the layout still uses the picture's own size
  EXPECT_EQ(fitted.height, 1200);
  EXPECT_GE(fitted.pixels.width(), 400);
  EXPECT_GE(fitted.pixels.height(), 300);
  EXPECT_LT(fitted.pixels.width(), 1600);
  EXPECT_TRUE(Satisfies(fitted, Fitted(screen)));
  // Pixels kept for a 400 x 300 screen must not be reused for a larger one, which needs a new
  // decode.
  EXPECT_FALSE(Satisfies(fitted, Fitted({800, 600})));
  EXPECT_FALSE(Satisfies(fitted, {}));  // actual size and zoom want every pixel

  const ViewerPicture full = DecodeViewerPicture(jpeg, {});
  EXPECT_FALSE(full.reduced);
  EXPECT_EQ(full.pixels.size(), QSize(1600, 1200));
  // A full decode serves a fitted view as well.
  EXPECT_TRUE(Satisfies(full, Fitted(screen)));

  // Only JPEG shrinks cheaply; a picture that fits is never shrunk.
  EXPECT_FALSE(DecodeViewerPicture(png, Fitted(screen)).reduced);
  EXPECT_FALSE(DecodeViewerPicture(jpeg, Fitted({1600, 1200})).reduced);
}

// The budget counts four bytes a pixel: 800 x 600 x 4 = 1,920,000 bytes just fits, and one byte
// less gives no result. The last case allows 480,000 bytes, enough for 400 x 300 pixels.
TEST(ViewerPicture, ABudgetRefusesBeforeDecoding) {
  TempDir dir;
  const std::string jpeg = WritePicture(dir.File("a.jpg"), 800, 600, kFormatJpeg);
  EXPECT_FALSE(DecodeViewerPictureWithin(jpeg, {}, 800 * 600 * 4 - 1).has_value());
  EXPECT_TRUE(DecodeViewerPictureWithin(jpeg, {}, 800 * 600 * 4).has_value());
  // Shrunk for a 200 x 150 screen it needs a quarter of that.
  EXPECT_TRUE(DecodeViewerPictureWithin(jpeg, Fitted({200, 150}), 800 * 600).has_value());
}

// At four bytes a pixel, 8200 x 4200 makes 137,760,000 bytes, while 128 MiB is 134,217,728.
TEST(ViewerPicture, PicturesBeyondTheToolkitReadersLimitOpen) {
  // 8200 x 4200 pixels take more than the 128 MiB a toolkit reader allows.
  TempDir dir;
  CxImage flat;
  ASSERT_TRUE(flat.Create(8200, 4200, 24));
  const std::string path = dir.File("large.jpg");
  ASSERT_TRUE(flat.Save(path, kFormatJpeg));
  // Frees the source pixels before the decode needs its own large buffer.
  flat.Destroy();
  const ViewerPicture picture = DecodeViewerPicture(path, {});
  ASSERT_EQ(picture.kind, Kind::Still);
  EXPECT_EQ(picture.pixels.size(), QSize(8200, 4200));
}

}  // namespace
