#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <vector>

#include "image/qt_image_reader.h"
#include "pixel_limit_guard.h"

namespace {

std::vector<uint8_t> Png(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(qRgb(10, 200, 30));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

// Qt's own allocation limit gives way to the engine's pixel limit: a picture
// Qt alone would refuse opens, and one beyond the pixel limit does not.
TEST(QtImageReader, ThePixelLimitDecidesWhatOpens) {
  const std::vector<uint8_t> png = Png(1024, 1024);  // 4 MiB decoded
  QImageReader::setAllocationLimit(1);
  const QImage image = ReadQImage(png.data(), png.size());
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(1024, 1024));
  EXPECT_EQ(image.pixel(1023, 1023), qRgb(10, 200, 30));

  const PixelLimitGuard limit(1024 * 1023);
  EXPECT_TRUE(ReadQImage(png.data(), png.size()).isNull());
  EXPECT_TRUE(ReadQImage(nullptr, 0).isNull());
}
