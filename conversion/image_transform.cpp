#include "image_transform.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "colour_quantizer.h"
#include "image/orientation.h"
#include "image/qt_bridge.h"

namespace {

constexpr int32_t kStampMargin = 10;
constexpr uint8_t kStampQuality = 95;
// A GIF palette of exactly this many entries is written as it is.
constexpr uint32_t kKeptGifPaletteSize = 8;

int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// "180" is one step: the engine's half turn alone (a mirror after it would
// leave the picture upside down and mirrored).
bool Rotate(CxImage& image, RotateType rotateType) {
  switch (rotateType) {
    case RotateType::Left90: return image.RotateLeft();
    case RotateType::Right90: return image.RotateRight();
    case RotateType::Turn180: return image.Rotate180();
    default: return true;
  }
}

bool TurnsAQuarter(const ConversionOptions& options) {
  return options.bRotate() &&
         (options.nRotateType == RotateType::Left90 || options.nRotateType == RotateType::Right90);
}

// fullSize is the size before rotation; the plan works from the turned size.
bool Resize(CxImage& image, const ConversionOptions& options, EnlargeRule rule,
            PixelSize fullSize) {
  if (TurnsAQuarter(options)) std::swap(fullSize.width, fullSize.height);
  const std::optional<PixelSize> size = PlanResize(
      static_cast<uint32_t>(fullSize.width), static_cast<uint32_t>(fullSize.height), options, rule);
  return !size || image.Resample(size->width, size->height, 0);
}

void Sharpen(CxImage& image) {
  static constexpr std::array<int32_t, 9> kKernel = {-1, -1, -1, -1, 15, -1, -1, -1, -1};
  image.Filter(kKernel.data(), 3, 7, 0);  // a failed sharpen leaves the image as it was
}

void DrawStamp(CxImage& image, const ConversionOptions& options) {
  CxTextInfo info;
  info.text = options.szStampText;
  if (options.pStampFont) info.lfont = *options.pStampFont;
  info.fcolor = options.crStampColor;
  const int64_t x = static_cast<int64_t>(image.GetWidth()) -
                    MeasureTextWidth(info.lfont, info.text) - kStampMargin;
  const int64_t y = static_cast<int64_t>(image.GetHeight()) - kStampMargin;
  image.DrawStringEx(nullptr, static_cast<int32_t>(x), static_cast<int32_t>(y), info, false);
}

void ReduceToGifPalette(CxImage& image) {
  CColourQuantizer quantizer(256, 6);
  if (!quantizer.ProcessImage(image.GetDIB(), image.GetDIBSize())) return;  // the encoder copes
  std::array<RgbQuad, 256> palette{};
  quantizer.SetColorTable(palette);
  image.DecreaseBpp(8, true, palette.data(), 0);
}

bool TakesQuality(uint32_t outputType) {
  return outputType == kFormatJpeg || outputType == kFormatWebp || outputType == kFormatAvif ||
         outputType == kFormatHeif || outputType == kFormatJxl;
}

}  // namespace

std::optional<PixelSize> PlanResize(uint32_t width, uint32_t height,
                                    const ConversionOptions& options, EnlargeRule rule) {
  const PixelSize size =
      ComputePixelSize(width, height, options.nResizeType, options.nWidth, options.nHeight);
  if (rule == EnlargeRule::HonourDontEnlarge && options.bDontEnlarge) {
    // Shrink only when both sides get smaller.
    const bool shrinks =
        static_cast<int64_t>(width) > size.width && static_cast<int64_t>(height) > size.height;
    if (!shrinks) return std::nullopt;
  }
  return size;
}

PixelSize ShrinkOnLoadSize(uint32_t width, uint32_t height, const ConversionOptions& options) {
  if (!options.bResize()) return {};
  const bool quarter = TurnsAQuarter(options);
  const std::optional<PixelSize> size =
      quarter ? PlanResize(height, width, options, EnlargeRule::HonourDontEnlarge)
              : PlanResize(width, height, options, EnlargeRule::HonourDontEnlarge);
  if (!size || size->width <= 0 || size->height <= 0) return {};
  return quarter ? PixelSize{size->height, size->width} : *size;
}

PixelSize ShrinkOnLoadSize(const ImageHeader& header, const ConversionOptions& options) {
  const bool stored = !options.bAutoOrient && OrientationSwapsSides(header.orientation);
  return stored ? ShrinkOnLoadSize(header.height, header.width, options)
                : ShrinkOnLoadSize(header.width, header.height, options);
}

PixelSize ComputePixelSize(uint32_t width, uint32_t height, ResizeMode resizeType,
                           int32_t targetWidth, int32_t targetHeight) {
  const double w = width, h = height, W = targetWidth, H = targetHeight;
  switch (resizeType) {
    case ResizeMode::FitWithin: {
      const double ratio = h / w;
      PixelSize size{targetWidth, TruncateToInt(W * ratio)};
      if (size.height > targetHeight) size = {TruncateToInt(H / ratio), targetHeight};
      return size;
    }
    case ResizeMode::FitWidth: return {targetWidth, TruncateToInt(W * (h / w))};
    case ResizeMode::FitHeight: return {TruncateToInt(H * (w / h)), targetHeight};
    default: return {targetWidth, targetHeight};
  }
}

bool TransformImage(CxImage& image, const ConversionOptions& options, EnlargeRule rule,
                    bool& failed) {
  const PixelSize size{static_cast<int32_t>(image.GetWidth()),
                       static_cast<int32_t>(image.GetHeight())};
  return TransformImage(image, options, rule, size, failed);
}

bool TransformImage(CxImage& image, const ConversionOptions& options, EnlargeRule rule,
                    PixelSize fullSize, bool& failed) {
  if (options.bRotate() && !failed && !Rotate(image, options.nRotateType)) failed = true;
  if (options.bResize() && !failed && !Resize(image, options, rule, fullSize)) failed = true;
  if (options.bSharpen) Sharpen(image);
  if (options.bStamp() && !failed && !options.szStampText.empty()) {
    DrawStamp(image, options);
    return true;
  }
  return false;
}

void PrepareForOutput(CxImage& image, uint32_t outputType, bool stampDrawn, int32_t quality) {
  if (TakesQuality(outputType)) {
    if (outputType == kFormatJpeg && image.GetNumColors() != 0 && !image.IsGrayScale())
      image.IncreaseBpp(24);
    const int32_t q = stampDrawn ? kStampQuality : quality;
    image.SetJpegQuality(static_cast<uint8_t>(q < 0 ? 0 : (q > 100 ? 100 : q)));
  } else if (outputType == kFormatGif) {
    if (image.GetNumColors() != kKeptGifPaletteSize) ReduceToGifPalette(image);
  }
}
