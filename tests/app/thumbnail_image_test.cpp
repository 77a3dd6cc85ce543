/*
 * Checks how a picture is fitted into the 96x72 thumbnail cell and what MakeThumbnail returns for
 * good and bad files. One table of sizes and expected placements serves both the pure arithmetic
 * of FitThumbnail and a pixel by pixel check of drawn cells. A failed decode shows as a null cell
 * with both sizes 0.
 */
#include <gtest/gtest.h>

#include "image_files.h"
#include "temp_dir.h"
#include "test_images.h"
#include "thumbnail_image.h"

namespace {

struct FitCase {
  uint32_t width;
  uint32_t height;
  ThumbnailPlacement place;
};

// The tighter side sets the scale and fractions are dropped. For 300x400 the height gives 72/400,
// so the width is 54 and x is (96 - 54) / 2 = 21. For 1000x100 the height is 9.6, cut to 9, and y
// is 63 / 2 = 31. Small pictures are enlarged: 1x1 becomes 72x72.
const FitCase kFitCases[] = {
    {400, 300, {0, 0, 96, 72}},   // exactly 4:3 fills the cell
    {300, 400, {21, 0, 54, 72}},  // taller: 72 high, centred across
    {1000, 100, {0, 31, 96, 9}},  // wider: 96 wide, centred down
    {640, 480, {0, 0, 96, 72}},  {1, 1, {12, 0, 72, 72}},
    {2, 1, {0, 12, 96, 48}},     {100000, 1, {0, 36, 96, 0}},  // too thin to show a row
};

TEST(FitThumbnail, KeepsTheAspectRatioInTheCell) {
  for (const FitCase& c : kFitCases) {
    const ThumbnailPlacement p = FitThumbnail(c.width, c.height);
    EXPECT_EQ((std::array{p.x, p.y, p.width, p.height}),
              (std::array{c.place.x, c.place.y, c.place.width, c.place.height}))
        << c.width << " x " << c.height;
  }
}

bool IsWhite(QRgb pixel) { return pixel == qRgb(255, 255, 255); }
// Allows some deviation, since scaling need not keep the colour exact, whereas the margin must be
// pure white.
bool IsBlue(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60; }

// The picture covers exactly its place; the rest of the cell is white.
TEST(MakeThumbnail, DrawsThePictureFittedOnWhite) {
  const TempDir dir;
  // RgbQuad starts with the blue component, so 255 comes first.
  const RgbQuad blue{255, 0, 0, 0};
  for (const FitCase& c : {kFitCases[0], kFitCases[1], kFitCases[2]}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const std::string path = dir.File("solid.bmp");
    ASSERT_TRUE(MakeSolidImage(c.width, c.height, blue).Save(path, kFormatBmp));
    const Thumbnail t = MakeThumbnail(path);
    ASSERT_FALSE(t.cell.isNull());
    EXPECT_EQ(t.cell.size(), QSize(96, 72));
    EXPECT_EQ(t.width, c.width);
    EXPECT_EQ(t.height, c.height);
    const QRect place(c.place.x, c.place.y, c.place.width, c.place.height);
    // Counting gives one failure per picture instead of up to 6912, one for each pixel of the
    // cell.
    int wrong = 0;
    for (int y = 0; y < 72; ++y)
      for (int x = 0; x < 96; ++x)
        wrong += place.contains(x, y) ? !IsBlue(t.cell.pixel(x, y)) : !IsWhite(t.cell.pixel(x, y));
    EXPECT_EQ(wrong, 0);
  }
}

// A JPEG is decoded at reduced scale, but the label needs its real size.
TEST(MakeThumbnail, ReportsTheSizeTheFileDeclares) {
  const TempDir dir;
  const std::string path = dir.File("photo.jpg");
  ASSERT_TRUE(WriteImageFile(path, 1600, 1200, kFormatJpeg));
  const Thumbnail t = MakeThumbnail(path);
  EXPECT_EQ(t.width, 1600u);
  EXPECT_EQ(t.height, 1200u);
  ASSERT_FALSE(t.cell.isNull());
  // 1600x1200 is 4:3 and fills the cell, so two opposite corners must already show the picture and
  // no white margin.
  EXPECT_FALSE(IsWhite(t.cell.pixel(0, 0)));
  EXPECT_FALSE(IsWhite(t.cell.pixel(95, 71)));
}

TEST(MakeThumbnail, FailsCleanlyOnWhatItCannotDecode) {
  const TempDir dir;
  WriteFileBytes(dir.File("garbage.png"),
                 {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  std::vector<uint8_t> truncated = EncodeToBytes(MakePlasma(64, 48), kFormatJpeg);
  truncated.resize(100);  // inside the header's tables, before any pixel
  WriteFileBytes(dir.File("cut.jpg"), truncated);
  WriteFileBytes(dir.File("empty.gif"), {});
  // The last two names are never written, so they stand for files that do not exist.
  for (const char* name : {"garbage.png", "cut.jpg", "empty.gif", "missing.bmp", "notes.txt"}) {
    const Thumbnail t = MakeThumbnail(dir.File(name));
    EXPECT_TRUE(t.cell.isNull()) << name;
    EXPECT_EQ(t.width, 0u) << name;
    EXPECT_EQ(t.height, 0u) << name;
  }
}

}  // namespace
