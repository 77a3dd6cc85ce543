/*
 * Prepares an image for encoders that want packed samples: every row is read as BGRA and repacked
 * into the fewest channels that keep its content. Orientation is handed over separately, so the
 * EXIF copy has its own tag neutralised.
 */
#include "codecs/encoder_input.h"

#include <new>

#include "image/orientation.h"
#include "image/pixel_rows.h"
#include "metadata/exif_orientation.h"

bool TakeSamples(const CxImage& image, bool greyAllowed, EncoderSamples& samples) {
  try {
    RowReader reader(image);
    const bool grey = greyAllowed && image.GetNumColors() != 0 && image.IsGrayScale();
    const bool alpha = reader.HasTransparency();
    // Gives 1 for grey, 2 for grey with alpha, 3 for colour and 4 for colour with alpha.
    const uint32_t step = (grey ? 1 : 3) + (alpha ? 1 : 0);
    samples.grey = grey;
    samples.alpha = alpha;
    samples.channels = step;
    samples.rowBytes = step * static_cast<size_t>(image.GetWidth());
    samples.bytes.resize(samples.rowBytes * image.GetHeight());
    std::vector<uint8_t> bgra(4 * static_cast<size_t>(image.GetWidth()));
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
      reader.Bgra(y, bgra.data());
      uint8_t* to = &samples.bytes[y * samples.rowBytes];
      for (const uint8_t* p = bgra.data(); p != bgra.data() + bgra.size(); p += 4, to += step) {
        to[0] = p[2];  // red; a grey image's channels are equal
        if (!grey) {
          to[1] = p[1];
          to[2] = p[0];
        }
        // Alpha is the last byte of the pixel: to[1] after grey, to[3] after colour.
        if (alpha) to[step - 1] = p[3];
      }
    }
  } catch (const std::bad_alloc&) {
    // Assigning a new vector releases the storage, which clear() would keep.
    samples.bytes = std::vector<uint8_t>();
    return false;
  }
  return true;
}

uint8_t PendingOrientation(const CxImage& image) {
  return image.GetAutoOrient() ? kOrientationNormal : image.GetExifOrientation();
}

std::vector<uint8_t> ExifWithoutOrientation(const CxImage& image) {
  // A copy, so the image's own EXIF keeps its tag.
  std::vector<uint8_t> exif = image.GetExif();
  ResetTiffOrientation(exif.data(), exif.size());
  return exif;
}
