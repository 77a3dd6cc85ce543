/*
 * Turns an image file into a white cell with the picture fitted in. MakeThumbnail probes the
 * file's header, asks the cache for a stored picture and falls back to decoding, which may in turn
 * fill the cache; both ways end in DrawCell. Two scales are in play: placement is worked out in
 * layout pixels from the image's full size, then converted to device pixels for drawing.
 */
#include "thumbnail_image.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>
#include <QPainter>

#include "codecs/codec.h"
#include "codecs/format_names.h"
#include "image/cx_image.h"
#include "image/qt_bridge.h"
#include "thumbnail_cache.h"

namespace {

// A picture of fewer pixels decodes about as fast as its thumbnail loads:
// storing it would cost more than it ever saves.
constexpr uint64_t kPixelsWorthStoring = 1u << 20;

int ToDevice(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

// The size of a width x height picture within a square of edge pixels, its
// aspect ratio kept; never larger than the picture, never less than 1 x 1.
QSize FitWithin(uint32_t width, uint32_t height, int edge) {
  // The 1.0 prevents enlarging. With edge 128, 4000 x 3000 gives scale 0.032 and 128 x 96; 10000 x
  // 10 gives 128 x 0, which the lower bound lifts to 128 x 1.
  const double scale =
      std::min({1.0, static_cast<double>(edge) / width, static_cast<double>(edge) / height});
  return QSize(std::max(1, static_cast<int>(std::lround(width * scale))),
               std::max(1, static_cast<int>(std::lround(height * scale))));
}

// Decodes the file into a picture of at most edge pixels on its longer side.
// The declared size, when known, lets the decoder shrink just enough.
QImage DecodePicture(const std::string& path, uint32_t type, const ImageHeader& header, int edge,
                     Thumbnail& thumbnail) {
  CxImage image;
  const QSize wanted = header.width && header.height ? FitWithin(header.width, header.height, edge)
                                                     : QSize(edge, edge);
  image.SetDecodeMinSize(static_cast<uint32_t>(wanted.width()),
                         static_cast<uint32_t>(wanted.height()));
  if (!image.Load(path, type)) return QImage();
  // The original size, not GetWidth and GetHeight, because the decoder may already have shrunk the
  // picture.
  thumbnail.width = image.GetOriginalWidth();
  thumbnail.height = image.GetOriginalHeight();
  const QSize size = FitWithin(image.GetWidth(), image.GetHeight(), edge);
  if (size != QSize(static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight())) &&
      !image.Resample(size.width(), size.height()))
    return QImage();
  return ToQImage(image);
}

QImage DrawCell(const QImage& picture, const Thumbnail& thumbnail, double scale) {
  QImage cell(ToDevice(kThumbCellWidth, scale), ToDevice(kThumbCellHeight, scale),
              QImage::Format_RGB32);
  cell.fill(Qt::white);
  const ThumbnailPlacement place = FitThumbnail(thumbnail.width, thumbnail.height);
  const QRect target(ToDevice(place.x, scale), ToDevice(place.y, scale),
                     ToDevice(place.width, scale), ToDevice(place.height, scale));
  // A very flat or narrow picture can truncate to nothing: 10000 x 10 gets a height of 0.096, so
  // 0, and the cell stays white.
  if (!target.isEmpty()) {
    QPainter painter(&cell);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
  }
  // Set only after painting: the target is already in device pixels, and a painter on an image
  // with this ratio would scale it again.
  cell.setDevicePixelRatio(scale);
  return cell;
}

}  // namespace

// The width must not be 0, as r divides by it. 1000 x 2000 has r = 2 and becomes 36 x 72 at x =
// 30; 1600 x 800 has r = 0.5 and becomes 96 x 48 at y = 12.
ThumbnailPlacement FitThumbnail(uint32_t width, uint32_t height) {
  const double r = static_cast<double>(height) / static_cast<double>(width);
  ThumbnailPlacement place;
  if (r > 0.75) {
    place.height = kThumbCellHeight;
    place.width = static_cast<int>(kThumbCellHeight / r);
    place.x = (kThumbCellWidth - place.width) / 2;
  } else {
    place.width = kThumbCellWidth;
    place.height = static_cast<int>(r * kThumbCellWidth);
    place.y = (kThumbCellHeight - place.height) / 2;
  }
  return place;
}

Thumbnail MakeThumbnail(const std::string& path, const ThumbnailRequest& request) {
  Thumbnail thumbnail;
  const uint32_t type = ImageTypeFromName(path);
  if (type == kFormatUnknown) return thumbnail;
  const double scale = request.devicePixelRatio > 0 ? request.devicePixelRatio : 1.0;
  // The cell's longer side picks the folder: 96 device pixels at scale 1 need the 128 folder, 192
  // at scale 2 the 256 one.
  const ThumbnailCache::Flavour flavour = ThumbnailCache::FlavourFor(
      std::max(ToDevice(kThumbCellWidth, scale), ToDevice(kThumbCellHeight, scale)));
  const QFileInfo source(QString::fromStdString(path));

  ImageHeader header;
  if (!ProbeImage(path, type, header)) header = ImageHeader{};
  QImage picture;
  // A stored picture is reduced, so the full size must come from the header; without one the cache
  // is not asked.
  if (request.cache && header.width && header.height) {
    picture = request.cache->Find(source, flavour);
    thumbnail.width = header.width;
    thumbnail.height = header.height;
  }
  if (picture.isNull()) {
    thumbnail = Thumbnail{};
    picture = DecodePicture(path, type, header, flavour.edge, thumbnail);
    if (picture.isNull()) return Thumbnail{};
    // Widened to 64 bits before multiplying, since 70000 x 70000 exceeds 32 bits. A failed store
    // is ignored: the picture in hand still makes the cell.
    if (request.cache && uint64_t{thumbnail.width} * thumbnail.height >= kPixelsWorthStoring)
      request.cache->Store(
          source, picture, flavour,
          QSize(static_cast<int>(thumbnail.width), static_cast<int>(thumbnail.height)));
  }
  thumbnail.cell = DrawCell(picture, thumbnail, scale);
  return thumbnail;
}
