/*
 * Plans and carries out the pixel work between decoding and encoding: turn, resize, sharpen,
 * stamp, then the adaptation to the output format. The decode size and the real resize both go
 * through PlanResize, so they aim at the same target. The turn comes before the resize, whose
 * target applies to the turned picture. The full size travels beside the image because the decoder
 * may have delivered a smaller one. PrepareForOutput comes last and must be told whether a stamp
 * was drawn, since that changes the quality.
 */
#include "image_transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "codecs/codec.h"
#include "colour_quantizer.h"
#include "image/orientation.h"
#include "image/qt_bridge.h"
#include "pixels/transparency.h"

namespace {

constexpr int32_t kStampMargin = 10;
constexpr uint8_t kStampQuality = 95;
// A GIF palette of exactly this many entries is written as it is.
constexpr uint32_t kKeptGifPaletteSize = 8;

// Converting a double outside the int32_t range is undefined in C++, so such values stop at the
// limits. NaN, which a source of 0x0 produces as 0/0 in ComputePixelSize, becomes 0.
int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Only the upper end is guarded: values above 1073741823 give the int32_t maximum.
// ShrinkOnLoadSize calls it after ruling out sides of 0 or less.
int32_t TwiceSaturated(int32_t value) {
  return value > std::numeric_limits<int32_t>::max() / 2 ? std::numeric_limits<int32_t>::max()
                                                         : 2 * value;
}

// "180" is one step: the engine's half turn alone (a mirror after it would
// leave the picture upside down and mirrored).
ImageTurn RotationTurn(const ConversionOptions& options) {
  if (!options.bRotate()) return ImageTurn::kNone;
  switch (options.nRotateType) {
    case RotateType::Left90: return ImageTurn::kLeft;
    case RotateType::Right90: return ImageTurn::kRight;
    case RotateType::Turn180: return ImageTurn::kHalf;
    default: return ImageTurn::kNone;
  }
}

// With an empty text the stamp bit counts for nothing: no drawing, no raised quality, and
// OnlyTurns can still hold.
bool DrawsStamp(const ConversionOptions& options) {
  return options.bStamp() && !options.szStampText.empty();
}

bool Resize(CxImage& image, const ConversionOptions& options, EnlargeRule rule,
            PixelSize fullSize) {
  const std::optional<PixelSize> size = PlanResize(
      static_cast<uint32_t>(fullSize.width), static_cast<uint32_t>(fullSize.height), options, rule);
  // No planned size means the picture keeps its own, which is a success and not a failure.
  return !size || image.Resample(size->width, size->height, 0);
}

void Sharpen(CxImage& image) {
  // The weights add up to 15 - 8 = 7, the divisor passed to Filter, so even areas keep their
  // brightness. Changing a weight means changing the divisor too.
  static constexpr std::array<int32_t, 9> kKernel = {-1, -1, -1, -1, 15, -1, -1, -1, -1};
  image.Filter(kKernel.data(), 3, 7, 0);  // a failed sharpen leaves the image as it was
}

void DrawStamp(CxImage& image, const ConversionOptions& options) {
  CxTextInfo info;
  info.text = options.szStampText;
  if (options.pStampFont) info.lfont = *options.pStampFont;
  info.fcolor = options.crStampColor;
  // Places the text at the right edge: a picture 800 wide and a text 200 wide give x = 800 - 200 -
  // 10 = 590. The signed 64-bit arithmetic lets a text wider than the picture give a negative x
  // instead of wrapping around.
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

// Gives each clear pixel the colour (or index) of the opaque pixel before it,
// so that the colours transparent pixels hide take no place in the palette.
void PaintOverClearPixels(CxImage& image, const std::vector<uint8_t>& clear) {
  // The mask holds one byte per pixel, row after row, nonzero where the pixel is clear.
  const uint32_t w = image.GetWidth();
  const auto firstOpaque =
      static_cast<size_t>(std::find(clear.begin(), clear.end(), uint8_t{0}) - clear.begin());
  if (firstOpaque == clear.size()) return;  // nothing shows: any colour will do
  const bool palette = image.GetBpp() <= 8;
  // Clear pixels ahead of the first opaque one borrow from it. With w = 4 and the first opaque
  // pixel at position 6, the source starts at x = 2, y = 1 and fills positions 0 to 5.
  uint32_t fromX = static_cast<uint32_t>(firstOpaque % w),
           fromY = static_cast<uint32_t>(firstOpaque / w);
  for (uint32_t y = 0; y < image.GetHeight(); ++y)
    for (uint32_t x = 0; x < w; ++x) {
      if (!clear[static_cast<size_t>(y) * w + x]) {
        fromX = x;
        fromY = y;
      } else if (palette) {
        image.SetPixelIndex(x, y, image.GetPixelIndex(fromX, fromY));
      } else {
        std::copy_n(image.ScanLine(fromY) + 3 * static_cast<size_t>(fromX), 3,
                    image.ScanLine(y) + 3 * static_cast<size_t>(x));
      }
    }
}

// GIF keeps transparency as one palette index: the last entry, after 255
// octree colours of the pixels that show.
void ReduceToGifPaletteWithTransparency(CxImage& image, const std::vector<uint8_t>& clear) {
  constexpr uint8_t kClearIndex = 255;
  // Must run before the quantizer, which counts every pixel's colour. From here on the old alpha
  // plane and transparent index are gone, so an early return below leaves an opaque picture.
  PaintOverClearPixels(image, clear);
  image.AlphaDelete();
  image.SetTransIndex(-1);
  CColourQuantizer quantizer(kClearIndex, 6);
  if (!quantizer.ProcessImage(image.GetDIB(), image.GetDIBSize())) return;
  std::array<RgbQuad, 256> palette{};
  quantizer.SetColorTable(palette);
  if (!image.DecreaseBpp(8, true, palette.data(), kClearIndex)) return;
  // The mask is applied after DecreaseBpp, which writes new indices for all pixels and would
  // overwrite the marks.
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    uint8_t* row = image.ScanLine(y);
    const uint8_t* clearRow = clear.data() + static_cast<size_t>(y) * image.GetWidth();
    for (uint32_t x = 0; x < image.GetWidth(); ++x)
      if (clearRow[x]) row[x] = kClearIndex;
  }
  image.SetTransIndex(kClearIndex);
}

// Pixels less than half opaque become the one transparent index; the rest
// are opaque. A palette of exactly 8 entries (with its own transparent
// index, if any) is written as it is, unless an alpha plane asks for more.
void PrepareForGif(CxImage& image) {
  std::vector<uint8_t> clear;
  try {
    clear = TransparentPixels(image);
  } catch (const std::bad_alloc&) {
    return;  // the encoder writes the pixels opaque
  }
  const bool keptPalette = image.GetNumColors() == kKeptGifPaletteSize;
  // A palette of 8 entries with its own transparent index and no alpha plane comes through here
  // unchanged, although its mask is not empty.
  if (clear.empty() || (keptPalette && !image.AlphaIsValid())) {
    image.AlphaDelete();
    if (!keptPalette) ReduceToGifPalette(image);
    return;
  }
  ReduceToGifPaletteWithTransparency(image, clear);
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
    // An 800x600 picture with a plain target of 400x600 keeps its size, because 600 is not below
    // 600.
    if (!shrinks) return std::nullopt;
  }
  return size;
}

PixelSize ShrinkOnLoadSize(uint32_t width, uint32_t height, const ConversionOptions& options) {
  if (!options.bResize()) return {};
  // The resize applies to the picture after the rotation step, but the decoder works before it, so
  // the sides are swapped for planning and swapped back at the end. A 4000x2000 source with a
  // quarter turn, fitted within 500x1000, is planned as 2000x4000, gives 500x1000, doubles to
  // 1000x2000 and returns 2000x1000.
  const bool quarter = TurnSwapsSides(RotationTurn(options));
  const std::optional<PixelSize> size =
      quarter ? PlanResize(height, width, options, EnlargeRule::HonourDontEnlarge)
              : PlanResize(width, height, options, EnlargeRule::HonourDontEnlarge);
  // Truncation can bring a side to 0: 10000x10 fitted within 100x100 gives 100x0. The answer is
  // then the same as without a resize.
  if (!size || size->width <= 0 || size->height <= 0) return {};
  // Twice the target: the resampler then has the detail it filters away, so
  // a shrink on load does not alias as one straight to the target would.
  const PixelSize least{TwiceSaturated(size->width), TwiceSaturated(size->height)};
  return quarter ? PixelSize{least.height, least.width} : least;
}

PixelSize ShrinkOnLoadSize(const ImageHeader& header, const ConversionOptions& options) {
  // The header's sides are taken as those of the upright picture. When the tag is not applied and
  // would swap them, the picture stays as stored, so its sides are the other way round.
  const bool stored = !options.bAutoOrient && OrientationSwapsSides(header.orientation);
  return stored ? ShrinkOnLoadSize(header.height, header.width, options)
                : ShrinkOnLoadSize(header.width, header.height, options);
}

// Fractions are cut off, not rounded. Fitting 800x600 within 400x200 has ratio 0.75 and first
// gives 400x300; 300 exceeds 200, so the width follows from the height instead: 200 / 0.75 gives
// 266x200. FitWidth and FitHeight each ignore the other target side.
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

bool TransformNeedsFrame(const ConversionOptions& options) {
  return options.bSharpen || DrawsStamp(options);
}

bool TransformImage(CxImage& image, const ConversionOptions& options, EnlargeRule rule,
                    bool& failed) {
  const PixelSize size{static_cast<int32_t>(image.GetWidth()),
                       static_cast<int32_t>(image.GetHeight())};
  return TransformImage(image, options, rule, size, failed);
}

// The flag failed is read as well as set: if it comes in true, the turn, the resize and the stamp
// are skipped, and it is not cleared here. fullSize is that of the picture before the rotation
// step and is swapped along with a quarter turn.
bool TransformImage(CxImage& image, const ConversionOptions& options, EnlargeRule rule,
                    PixelSize fullSize, bool& failed) {
  const ImageTurn turn = RotationTurn(options);
  if (turn != ImageTurn::kNone && !failed && !image.Turn(turn)) failed = true;
  if (TurnSwapsSides(turn)) std::swap(fullSize.width, fullSize.height);
  return TransformTurnedImage(image, options, rule, fullSize, failed);
}

bool TransformTurnedImage(CxImage& image, const ConversionOptions& options, EnlargeRule rule,
                          PixelSize fullSize, bool& failed) {
  if (options.bResize() && !failed && !Resize(image, options, rule, fullSize)) failed = true;
  if (options.bSharpen) Sharpen(image);
  // The stamp is drawn last, so it is neither scaled nor sharpened, and its margin is measured on
  // the final size. The returned true is what lets the caller raise the quality.
  if (DrawsStamp(options) && !failed) {
    DrawStamp(image, options);
    return true;
  }
  return false;
}

// Merges both turns into one, so the pixels move once. A tag asking for a quarter turn right
// followed by Left90 comes to no turn.
ImageTurn StillImageTurn(uint8_t orientation, const ConversionOptions& options) {
  return FollowedBy(UprightTurn(orientation), RotationTurn(options));
}

bool OnlyTurns(const ConversionOptions& options) {
  return !options.bResize() && !options.bSharpen && !DrawsStamp(options);
}

bool TurnsWhileEncoding(ImageTurn turn, const ConversionOptions& options, uint32_t outputType) {
  // A resize, sharpening or stamp has to work on turned pixels, so with one of them the turn
  // cannot wait for the encoder.
  return TurnSwapsSides(turn) && OnlyTurns(options) && EncodesRows(outputType);
}

int32_t OutputQuality(int32_t quality, bool stampDrawn) {
  // A stamp overrides the chosen quality: 60 becomes 95. Without one, 120 is cut to 100, which
  // also keeps the cast to uint8_t in PrepareForOutput within range.
  return std::clamp<int32_t>(stampDrawn ? kStampQuality : quality, 0, 100);
}

void PrepareForOutput(CxImage& image, uint32_t outputType, bool stampDrawn, int32_t quality) {
  // These formats hold no transparency: what it hides must not show through.
  if (outputType == kFormatJpeg || outputType == kFormatBmp || outputType == kFormatPcx)
    FlattenOntoWhite(image);
  if (TakesQuality(outputType)) {
    // JPEG has no palettes, so a picture with a coloured one is expanded to 24 bits, while a grey
    // one stays as it is.
    if (outputType == kFormatJpeg && image.GetNumColors() != 0 && !image.IsGrayScale())
      image.IncreaseBpp(24);
    image.SetJpegQuality(static_cast<uint8_t>(OutputQuality(quality, stampDrawn)));
  } else if (outputType == kFormatGif) {
    PrepareForGif(image);
  }
}
