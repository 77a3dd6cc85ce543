#pragma once

#include <cstdint>
#include <string>

#include <QImage>

class ThumbnailCache;

// A thumbnail cell is 96 x 72 pixels, white around the picture.
inline constexpr int kThumbCellWidth = 96;
inline constexpr int kThumbCellHeight = 72;

// Where a picture of width x height goes in the cell, its aspect ratio kept:
// with r = height / width, a picture taller than 4:3 (r > 0.75) is 72 high and
// 72 / r wide, centred across; any other is 96 wide and r * 96 high, centred
// down. Sizes are truncated, offsets halved with integer division.
struct ThumbnailPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
ThumbnailPlacement FitThumbnail(uint32_t width, uint32_t height);

struct Thumbnail {
  // The cell with the picture drawn in, at the device pixels of the screen
  // it was made for (its devicePixelRatio tells the scale); null when the
  // file could not be decoded.
  QImage cell;
  // The image's size as the file declares it; 0 x 0 when it could not be decoded.
  uint32_t width = 0;
  uint32_t height = 0;
};

// What thumbnails are made for: the scale of the screen (device pixels per
// pixel of the layout) and the desktop's thumbnail cache, if any.
struct ThumbnailRequest {
  double devicePixelRatio = 1.0;
  const ThumbnailCache* cache = nullptr;
};

// The picture of a file for its thumbnail: taken from the cache when one is
// stored for the file as it is now, else decoded as the type its name
// promises (shrinking while decoding where the codec can), scaled to the
// cache's size for the screen and, for pictures of a megapixel or more,
// stored in the cache. Then drawn fitted into a cell. A pure function of the file and the cache:
// safe on any thread.
Thumbnail MakeThumbnail(const std::string& path, const ThumbnailRequest& request = {});
