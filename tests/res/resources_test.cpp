/*
 * Checks the resources that the program loads by id: strings, bitmaps, the icon, the error
 * picture, cursors and substituted fonts. Drawn pictures are tested by properties such as size,
 * colours and pixel counts, not against stored images, so small changes of shape pass.
 * DrawErrorPicture is first checked by itself and then serves as the reference for the GIF
 * resource. The font test relies on the substitutions that the suite's global environment installs
 * before the tests run.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include "cursors.h"
#include "pictures.h"
#include "resource_ids.h"
#include "string_table.h"
#include "test_images.h"

using namespace res;

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Tries the encoder on a tiny 4 by 4 picture of 1 bit per pixel, so that a test can skip itself
// when the engine cannot write the format. An empty result counts as no encoder.
bool EncoderWorks(uint32_t type) {
  CxImage probe;
  return probe.Create(4, 4, 1) && !EncodeToBytes(probe, type).empty();
}

}  // namespace

TEST(Strings, TheStringTable) {
  EXPECT_EQ(LoadString(str::kAboutMenuItem), Q("关于 Quorvane(&A)..."));
  EXPECT_EQ(LoadString(str::kVersion), Q("2.72"));
  EXPECT_EQ(LoadString(str::kProductName), Q("Quorvane"));
  // An id without a string gives an empty one, not an error.
  EXPECT_TRUE(LoadString(102).isEmpty());
}

TEST(Pictures, RotationArrowsAreDrawnOnTheExactKeyColour) {
  struct Case {
    int id;
    QSize size;
  };
  const Case cases[] = {{picture::kRotate90, {16, 15}},
                        {picture::kRotate180, {22, 19}},
                        {picture::kRotateMinus90, {16, 15}}};
  // Drawn at the device pixels of a dense screen too, the same size on it.
  for (const Case& c : cases)
    for (const int scale : {1, 2}) {
      SCOPED_TRACE(testing::Message() << c.id << " at scale " << scale);
      const QImage image = LoadBitmap(c.id, scale);
      // The size counts device pixels: the 16 by 15 arrow is 32 by 30 at scale 2, and the pixel
      // ratio of 2 brings it back to 16 by 15 when it is laid out.
      ASSERT_EQ(image.size(), c.size * scale);
      EXPECT_EQ(image.devicePixelRatio(), scale);
      EXPECT_EQ(image.depth(), 24);
      // Opposite corners must hold the key colour exactly, since masking it out compares whole
      // pixel values.
      EXPECT_EQ(image.pixel(0, 0), kBitmapKeyColour);
      EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), kBitmapKeyColour);
      // Two colours only: a blended edge pixel near the key colour would show
      // as a halo once the key colour is masked out.
      int arrow = 0;
      std::set<QRgb> others;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixel(x, y) != kBitmapKeyColour) {
            ++arrow;
            others.insert(image.pixel(x, y));
          }
      // The minimum grows with the area: 20 pixels at scale 1, 80 at scale 2.
      EXPECT_GT(arrow, 20 * scale * scale);
      EXPECT_EQ(others.size(), 1u);
    }
  // The -90 arrow turns the other way: the mirror image of the 90 arrow.
  EXPECT_EQ(LoadBitmap(picture::kRotateMinus90),
            LoadBitmap(picture::kRotate90).mirrored(true, false));
  // Without this, an arrow that is its own mirror image would pass the comparison above even if
  // both ids gave the same picture.
  EXPECT_NE(LoadBitmap(picture::kRotateMinus90), LoadBitmap(picture::kRotate90));
}

TEST(Pictures, LoadingPlaceholderIsWhiteWithGreenText) {
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const QImage image = LoadBitmap(picture::kLoadingPlaceholder, scale);
    ASSERT_EQ(image.size(), QSize(98, 74) * scale);
    EXPECT_EQ(image.depth(), 24);
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // White has three equal channels and a blend of white and green has more green than red or
        // blue, so smoothed text edges pass while any other tint fails.
        EXPECT_TRUE(c.green() >= c.red() && c.green() >= c.blue())
            << x << "," << y;  // white or green
        // The margin of 60 leaves out faint edge pixels, so only clearly green ones count as text.
        if (c.green() - c.red() > 60) ++green;
      }
    EXPECT_GT(green, 40 * scale * scale);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
  }
  EXPECT_TRUE(LoadBitmap(133).isNull());
}

TEST(Pictures, ApplicationIconHasItsSizes) {
  const QIcon icon = LoadIcon(picture::kAppIcon);
  const QList<QSize> sizes = icon.availableSizes();
  for (const int size : {16, 32, 48, 64}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
  const QImage big = DrawAppIcon(32);
  // The corner must be fully transparent and a point near the middle fully opaque, which shows
  // that the alpha channel survives the drawing.
  EXPECT_EQ(qAlpha(big.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(big.pixel(16, 20)), 255);
  EXPECT_TRUE(LoadIcon(129).isNull());
}

TEST(Pictures, ErrorPictureIsTwoColoursWithTransparentText) {
  const CxImage picture = DrawErrorPicture();
  ASSERT_TRUE(picture.IsValid());
  EXPECT_EQ(picture.GetWidth(), 142u);
  EXPECT_EQ(picture.GetHeight(), 21u);
  EXPECT_EQ(picture.GetNumColors(), 2u);
  const int text = picture.GetTransIndex();
  // The palette has two entries, so the transparent index must be 0 or 1; only then does 1 - text
  // below name the other entry.
  ASSERT_TRUE(text == 0 || text == 1);
  const RgbQuad field = picture.GetPaletteColor(1 - text);
  EXPECT_TRUE(field.rgbRed == field.rgbGreen && field.rgbGreen == field.rgbBlue);  // grey
  // Neither black nor white: the field has to be a grey in between.
  EXPECT_NE(field.rgbRed, 0);
  EXPECT_NE(field.rgbRed, 255);
  int textPixels = 0;
  for (uint32_t y = 0; y < 21; ++y)
    for (uint32_t x = 0; x < 142; ++x)
      if (picture.GetPixelIndex(x, y) == text) {
        ++textPixels;
        // Leaves 11 columns free on each side: x runs from 11 to 130 in a width of 142.
        EXPECT_TRUE(x > 10 && x < 131 && y > 1 && y < 20) << x << "," << y;  // one centred line
      }
  EXPECT_GT(textPixels, 100);
}

TEST(Pictures, ErrorGifResourceDecodesToTheErrorPicture) {
  // The type must match as well as the id: the right id under another type finds nothing, nor does
  // an unknown id under the right type. Neither check needs the encoder, so both come before the
  // skip.
  EXPECT_TRUE(LoadResourceData(picture::kErrorGif, Q("PNG")).isEmpty());
  EXPECT_TRUE(LoadResourceData(154, Q("GIF")).isEmpty());
  if (!EncoderWorks(kFormatGif)) GTEST_SKIP() << "the engine has no GIF encoder yet";

  const QByteArray gif = LoadResourceData(picture::kErrorGif, Q("GIF"));
  ASSERT_TRUE(gif.startsWith("GIF89a"));
  const QImage decoded = QImage::fromData(gif, "GIF");
  ASSERT_EQ(decoded.size(), QSize(142, 21));
  const CxImage picture = DrawErrorPicture();
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 142; ++x) {
      const bool isText = picture.GetPixelIndex(x, y) == picture.GetTransIndex();
      // Compares transparency only, pixel by pixel. A failure ends the test at once, as a wrong
      // picture could otherwise report up to 142 * 21 = 2982 mismatches.
      ASSERT_EQ(qAlpha(decoded.pixel(x, y)) == 0, isText) << x << "," << y;
    }
}

TEST(Cursors, StandardShapesById) {
  // The split pairs look crossed but are meant as written: kSplitVer goes with Qt's SplitH shape
  // and kSplitHor with SplitV. The last entry shows that id 1, which has no name here, gives the
  // arrow.
  const std::pair<int, Qt::CursorShape> cases[] = {
      {cursor::kDragCopy, Qt::DragCopyCursor},
      {cursor::kHand, Qt::PointingHandCursor},
      {cursor::kOpenHand, Qt::OpenHandCursor},
      {cursor::kClosedHand, Qt::ClosedHandCursor},
      {cursor::kSplitVer, Qt::SplitHCursor},
      {cursor::kSplitHor, Qt::SplitVCursor},
      {cursor::kForbidden, Qt::ForbiddenCursor},
      {cursor::kArrow, Qt::ArrowCursor},
      {1, Qt::ArrowCursor},
  };
  for (const auto& [id, shape] : cases) EXPECT_EQ(LoadCursor(id).shape(), shape) << id;
}

TEST(FontSubstitution, DialogAndWatermarkFacesRenderChinese) {
  struct Case {
    const char* face;
    QStringList preferred;
  };
  const Case cases[] = {
      {"宋体", {"Noto Serif CJK SC", "Noto Sans CJK SC"}},
      {"MS Sans Serif", {"DejaVu Sans", "Noto Sans CJK SC"}},
  };
  for (const Case& c : cases) {
    // The first installed family in the list wins, so the order of the preferred names matters.
    QString installed;
    for (const QString& family : c.preferred)
      if (installed.isEmpty() && QFontDatabase::hasFamily(family)) installed = family;
    // Skipping leaves the whole test, including the faces still to come and the glyph check at the
    // end.
    if (installed.isEmpty()) GTEST_SKIP() << "none of the substitute fonts is installed";
    // Qt consults substitutions only for families it lacks, so with the real face present there is
    // nothing to check.
    if (QFontDatabase::hasFamily(Q(c.face))) continue;  // the face itself is there
    const QFont font(Q(c.face), 9);
    EXPECT_EQ(QFontInfo(font).family(), installed) << c.face;
  }
  const QFont dialogFont(Q("宋体"), 9);
  EXPECT_TRUE(QFontMetrics(dialogFont).inFont(QChar(0x8F7D)));  // 载
}
