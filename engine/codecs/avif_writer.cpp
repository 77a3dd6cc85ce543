// AVIF encoding through libavif and its AV1 encoder (libaom here): 8-bit
// 4:2:0 at a quantizer from the image's JPEG quality, alpha losslessly.
#include <avif/avif.h>

#include <new>
#include <string>
#include <vector>

#include "codecs/avif_codec.h"
#include "codecs/grey_encoding.h"
#include "image/pixel_rows.h"

namespace {

constexpr int kEncoderSpeed = 6;  // libavif's own command line default

// Quality 100 is the finest quantizer (0), quality 0 the coarsest (63), as
// libavif's later quality setting maps them.
int QuantizerFor(uint8_t quality) {
  const int q = quality > 100 ? 100 : quality;
  return ((100 - q) * AVIF_QUANTIZER_WORST_QUALITY + 50) / 100;
}

struct Owned {
  avifImage* image = nullptr;
  avifEncoder* encoder = nullptr;
  avifRWData output = AVIF_DATA_EMPTY;
  ~Owned() {
    avifRWDataFree(&output);
    if (encoder) avifEncoderDestroy(encoder);
    if (image) avifImageDestroy(image);
  }
};

// The image's pixels as top-down blue, green, red, alpha rows.
bool BgraRows(const CxImage& image, std::vector<uint8_t>& rows, bool& transparent) {
  try {
    RowReader reader(image);
    transparent = reader.HasTransparency();
    const size_t rowBytes = 4 * static_cast<size_t>(image.GetWidth());
    rows.resize(rowBytes * image.GetHeight());
    for (uint32_t y = 0; y < image.GetHeight(); ++y) reader.Bgra(y, &rows[y * rowBytes]);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void SetColourAndMetadata(const CxImage& from, avifImage& to) {
  // Without a profile the pixels are sRGB (CICP 1, 13, 6).
  to.colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
  to.transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
  to.matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_BT601;
  to.yuvRange = AVIF_RANGE_FULL;
  const std::vector<uint8_t>& icc = ProfileToWrite(from, false);
  if (!icc.empty()) avifImageSetProfileICC(&to, icc.data(), icc.size());
  const std::vector<uint8_t>& exif = from.GetExif();
  if (!exif.empty()) avifImageSetMetadataExif(&to, exif.data(), exif.size());
  const std::string& xmp = from.GetXmp();
  if (!xmp.empty())
    avifImageSetMetadataXMP(&to, reinterpret_cast<const uint8_t*>(xmp.data()), xmp.size());
}

}  // namespace

bool EncodeAvif(CxFile& out, const CxImage& image) {
  if (!avifCodecName(AVIF_CODEC_CHOICE_AUTO, AVIF_CODEC_FLAG_CAN_ENCODE)) return false;
  std::vector<uint8_t> rows;
  bool transparent = false;
  if (!BgraRows(image, rows, transparent)) return false;
  Owned owned;
  owned.image = avifImageCreate(static_cast<int>(image.GetWidth()),
                                static_cast<int>(image.GetHeight()), 8, AVIF_PIXEL_FORMAT_YUV420);
  owned.encoder = avifEncoderCreate();
  if (!owned.image || !owned.encoder) return false;
  SetColourAndMetadata(image, *owned.image);

  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, owned.image);
  rgb.format = AVIF_RGB_FORMAT_BGRA;
  rgb.ignoreAlpha = transparent ? AVIF_FALSE : AVIF_TRUE;
  rgb.pixels = rows.data();
  rgb.rowBytes = 4 * image.GetWidth();
  if (avifImageRGBToYUV(owned.image, &rgb) != AVIF_RESULT_OK) return false;
  rows = std::vector<uint8_t>();  // the encoder needs only the YUV planes now

  avifEncoder& encoder = *owned.encoder;
  encoder.maxThreads = 1;  // a run converts one file per core already
  encoder.speed = kEncoderSpeed;
  encoder.minQuantizer = encoder.maxQuantizer = QuantizerFor(image.GetJpegQuality());
  if (avifEncoderWrite(&encoder, owned.image, &owned.output) != AVIF_RESULT_OK) return false;
  return out.Write(owned.output.data, 1, owned.output.size) == owned.output.size;
}
