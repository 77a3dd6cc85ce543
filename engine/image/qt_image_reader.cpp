/*
 * Decodes an image held in memory through QImageReader and returns a null QImage on any refusal.
 * The allocation limit is set before the reader is used, and the pixel limit is checked twice: on
 * the declared size, before memory is spent on pixels, and on the decoded image, since a format
 * may not declare a valid size. The bytes are wrapped, not copied, so data must stay alive during
 * the call.
 */
#include "image/qt_image_reader.h"

#include <algorithm>
#include <climits>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include "image/pixel_limit.h"

namespace {

// Qt's readers make at most 64-bit pixels (16-bit RGBA).
constexpr uint64_t kWidestPixelBytes = 8;

void MatchAllocationLimit() {
  // Rounds up to whole MiB, then adds one, so the limit never becomes 0, which Qt takes as no
  // limit. For 1,000,000 pixels: 8,000,000 bytes round up to 8, giving 9.
  const uint64_t mebibytes = (GetPixelLimit() * kWidestPixelBytes + (1u << 20) - 1) >> 20;
  const int limit = static_cast<int>(std::min<uint64_t>(mebibytes + 1, INT_MAX));
  if (QImageReader::allocationLimit() != limit) QImageReader::setAllocationLimit(limit);
}

}  // namespace

QImage ReadQImage(const uint8_t* data, size_t size, const char* format) {
  if (!data || size == 0 || size > static_cast<size_t>(LLONG_MAX)) return {};
  MatchAllocationLimit();
  QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer, format);
  reader.setAutoTransform(true);
  const QSize declared = reader.size();
  if (declared.isValid() && !IsImageSizeAllowed(static_cast<uint64_t>(declared.width()),
                                                static_cast<uint64_t>(declared.height())))
    return {};
  QImage image = reader.read();
  if (!image.isNull() && !IsImageSizeAllowed(static_cast<uint64_t>(image.width()),
                                             static_cast<uint64_t>(image.height())))
    return {};
  return image;
}
