#include "thumbnail_image.h"

#include <QPainter>

#include "image/cx_image.h"
#include "image_type_from_name.h"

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

Thumbnail MakeThumbnail(const std::string& path) {
  Thumbnail thumbnail;
  const uint32_t type = ImageTypeFromName(path);
  if (type == kFormatUnknown) return thumbnail;
  CxImage image;
  // Every picture is drawn at most 96 x 72, so a decode of at least that
  // size loses nothing.
  image.SetDecodeMinSize(kThumbCellWidth, kThumbCellHeight);
  if (!image.Load(path, type)) return thumbnail;
  thumbnail.width = image.GetOriginalWidth();
  thumbnail.height = image.GetOriginalHeight();

  const ThumbnailPlacement place = FitThumbnail(thumbnail.width, thumbnail.height);
  thumbnail.cell = QImage(kThumbCellWidth, kThumbCellHeight, QImage::Format_RGB32);
  thumbnail.cell.fill(Qt::white);
  QPainter painter(&thumbnail.cell);
  image.Stretch(painter, place.x, place.y, place.width, place.height);
  return thumbnail;
}
