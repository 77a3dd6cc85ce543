#include "preparation_plan.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "animated_gif.h"
#include "animation_conversion.h"
#include "codecs/jpeg_codec.h"
#include "codecs/jpeg_planes.h"
#include "image/orientation.h"
#include "metadata/metadata.h"
#include "output_naming.h"
#include "pixels/resample.h"
#include "pixels/turned_rows.h"
#include "source_read.h"
#include "stream_still_image.h"
#include "turned_jpeg.h"

namespace {

// Codec state, row buffers and stream buffers of any file.
constexpr uint64_t kBaseBytes = uint64_t{2} << 20;
// A file whose header cannot be read: its decoder fails early.
constexpr uint64_t kUnreadBytes = uint64_t{8} << 20;
// 24-bit pixels with room for an alpha plane; palette pixels take one byte.
constexpr uint64_t kColourPixelBytes = 4;
constexpr int kHighestJpegQuality = 100;
// The rows a row decoder holds at once.
constexpr uint64_t kDecodedBandRows = 16;

// The sides of a planned size; a negative side counts as none.
uint32_t Width(PixelSize size) { return static_cast<uint32_t>(std::max(size.width, 0)); }
uint32_t Height(PixelSize size) { return static_cast<uint32_t>(std::max(size.height, 0)); }

uint64_t Area(uint64_t width, uint64_t height) { return width * height; }

uint64_t Area(PixelSize size) { return Area(Width(size), Height(size)); }

// The size the decoder delivers: JPEG shrinks on load by eighths; the
// others decode (or inflate, for PNG's shrink) at full size.
PixelSize DecodedSize(const ImageHeader& header, PixelSize least) {
  const uint64_t w = header.width, h = header.height;
  uint64_t n = 8;
  if (header.type == kFormatJpeg && (least.width > 0 || least.height > 0))
    n = JpegScaleNumerator(header.width, header.height, Width(least), Height(least));
  return {static_cast<int32_t>(std::min<uint64_t>((w * n + 7) / 8, INT32_MAX)),
          static_cast<int32_t>(std::min<uint64_t>((h * n + 7) / 8, INT32_MAX))};
}

// The size of the picture after the transform steps (before any watermark).
PixelSize TransformedSize(const ImageHeader& header, const ConversionOptions& options) {
  PixelSize size{static_cast<int32_t>(std::min<uint32_t>(header.width, INT32_MAX)),
                 static_cast<int32_t>(std::min<uint32_t>(header.height, INT32_MAX))};
  const bool quarter = options.bRotate() && (options.nRotateType == RotateType::Left90 ||
                                             options.nRotateType == RotateType::Right90);
  if (quarter) std::swap(size.width, size.height);
  if (!options.bResize()) return size;
  const std::optional<PixelSize> planned =
      PlanResize(static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height), options,
                 EnlargeRule::HonourDontEnlarge);
  return planned ? *planned : size;
}

bool Animates(const ImageHeader& header, uint32_t outputType) {
  return header.numFrames > 1 && ((header.type == kFormatGif && outputType == kFormatGif) ||
                                  AnimatesThroughFrames(header.type, outputType));
}

// Every frame of an animation is held until the output is encoded.
uint64_t AnimationBytes(const ImageHeader& header, const ConversionOptions& options) {
  const uint64_t frames = static_cast<uint64_t>(std::min(header.numFrames, kMaxGifFrames));
  const uint64_t frameArea =
      std::max(Area(header.width, header.height), Area(TransformedSize(header, options)));
  return frames * frameArea * kColourPixelBytes;
}

// The source's bytes that its one read holds while it decodes.
uint64_t HeldSourceBytes(const std::string& path) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return 0;
  return static_cast<uint64_t>(
      SourceRead::HeldBytes(static_cast<int64_t>(std::min<uintmax_t>(size, INT64_MAX))));
}

// What the encoder holds beyond its input for an output of outputSize.
uint64_t EncoderBytes(uint32_t outputType, const ConversionOptions& options, PixelSize outputSize) {
  uint64_t bytes = 0;
  if (outputType == kFormatJpeg) {
    // A watermark raises the quality, so it counts at the highest.
    const int quality = options.bStamp() ? kHighestJpegQuality : options.nQuality;
    bytes += JpegEncoderBytes(Width(outputSize), Height(outputSize), quality);
  }
  // These encoders build the whole output in memory.
  if (ContainerMetadataTravelsWithImage(outputType)) bytes += Area(outputSize) * kColourPixelBytes;
  return bytes;
}

// A streamed file holds no frame: the decoder's working memory and its band
// of rows, the resampler's window, a band of prepared rows, the encoder's
// memory and the source's bytes, which the decoder reads while the writer
// writes.
uint64_t StreamedBytes(const PreparationPlan& plan, const std::string& path,
                       const ConversionOptions& options) {
  const ImageHeader& header = *plan.header;
  const PixelSize decoded = DecodedSize(header, plan.leastDecodeSize);
  const PixelSize outputSize = TransformedSize(header, options);
  uint64_t bytes = kBaseBytes + header.decoderBytes + HeldSourceBytes(path) +
                   kDecodedBandRows * Width(decoded) * kColourPixelBytes;
  if (outputSize != decoded)
    bytes +=
        ResampledRowsBytes(Width(decoded), Height(decoded), Width(outputSize), Height(outputSize));
  return bytes + EncoderBytes(plan.outputType, options, outputSize);
}

// The planes held and the encoder's memory, for a JPEG turned through its
// planes.
uint64_t TurnedPlanesBytes(const ImageHeader& header, StoredSampling held, const std::string& path,
                           const ConversionOptions& options) {
  const uint64_t planes = JpegPlanesBytes(header.width, header.height, held);
  const PixelSize outputSize = TransformedSize(header, options);
  return kBaseBytes + header.decoderBytes + HeldSourceBytes(path) + planes +
         EncoderBytes(kFormatJpeg, options, outputSize);
}

uint64_t StillImageBytes(const PreparationPlan& plan, const std::string& path,
                         const ConversionOptions& options) {
  const ImageHeader& header = *plan.header;
  const uint64_t pixelBytes = header.bpp <= 8 ? 1 : kColourPixelBytes;
  const uint64_t frame = Area(DecodedSize(header, plan.leastDecodeSize)) * pixelBytes;
  uint64_t bytes = kBaseBytes + header.decoderBytes + HeldSourceBytes(path) + frame;
  if (plan.copy) return bytes;
  // A quarter turn builds the turned frame beside the one it comes from,
  // unless the writer takes the turned rows a band at a time; the other
  // turns work in place.
  const ImageTurn turn =
      StillImageTurn(options.bAutoOrient ? header.orientation : kOrientationNormal, options);
  if (TurnsWhileEncoding(turn, options, plan.outputType))
    bytes +=
        uint64_t{TurnedRows::kBandRows} * std::max(header.width, header.height) * kColourPixelBytes;
  else if (TurnSwapsSides(turn))
    bytes += frame;
  const PixelSize outputSize = TransformedSize(header, options);
  const uint64_t output = Area(outputSize) * kColourPixelBytes;
  if (options.bResize()) bytes += output;
  if (header.bpp <= 8 && plan.outputType == kFormatJpeg) bytes += output;  // raised to 24 bits
  if (plan.outputType == kFormatGif) bytes += output / kColourPixelBytes;  // quantised copy
  return bytes + EncoderBytes(plan.outputType, options, outputSize);
  return bytes;
}

}  // namespace

PreparationPlan PlanPreparation(const SourceFile& source, const ConversionOptions& options) {
  PreparationPlan plan;
  plan.outputType = OutputFormatType(options, source);
  plan.copy = !options.ChangesPixels() && plan.outputType == source.type;
  ImageHeader header;
  if (!ProbeImage(source.path, source.type, header)) {
    plan.bytes = kUnreadBytes;
    if (plan.copy) plan.leastDecodeSize = {1, 1};
    return plan;
  }
  // The probe gives the upright size; without turning, the stored one counts.
  if (!options.bAutoOrient && OrientationSwapsSides(header.orientation))
    std::swap(header.width, header.height);
  plan.header = header;
  // A copy is decoded too, so that a file that does not decode is reported
  // as unreadable rather than copied; at the smallest size, as only that
  // counts. A resized image needs no more pixels than its target size.
  if (plan.copy)
    plan.leastDecodeSize = {1, 1};
  else if (options.bResize())
    plan.leastDecodeSize = ShrinkOnLoadSize(header.width, header.height, options);
  const bool animates = !plan.copy && Animates(header, plan.outputType);
  const StoredSampling held =
      plan.copy ? StoredSampling::kOther : PlannedJpegPlanes(header, options, plan.outputType);
  plan.turnsJpegPlanes = held != StoredSampling::kOther;
  plan.streams = !plan.copy && !animates && !plan.turnsJpegPlanes &&
                 StreamsStillImage(header, options, plan.outputType);
  plan.bytes = plan.turnsJpegPlanes ? TurnedPlanesBytes(header, held, source.path, options)
               : animates           ? kBaseBytes + AnimationBytes(header, options)
               : plan.streams       ? StreamedBytes(plan, source.path, options)
                                    : StillImageBytes(plan, source.path, options);
  return plan;
}
