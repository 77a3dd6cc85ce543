#include "file_conversion.h"

#include <utility>

#include "animated_gif.h"
#include "codecs/codec.h"
#include "image/cx_image.h"
#include "image/orientation.h"
#include "image_transform.h"
#include "metadata_transfer.h"
#include "output_naming.h"

namespace {

bool EncodeToMemory(const CxImage& image, uint32_t type, std::vector<uint8_t>& bytes) {
  CxMemFile out;
  if (!image.Encode(out, type)) return false;
  bytes = out.TakeBuffer();
  return true;
}

}  // namespace

PreparedFile PrepareFile(const std::string& sourcePath, const ConversionOptions& options) {
  PreparedFile file;
  file.sourceType = SourceFormatType(sourcePath);
  file.outputType = OutputFormatType(options, sourcePath);

  const bool copy = !options.ChangesPixels() && file.outputType == file.sourceType;
  CxImage image;
  image.SetAutoOrient(options.bAutoOrient);
  // A copy is decoded too, so that a file that does not decode is reported
  // as unreadable rather than copied; at the smallest size, as only that
  // counts. A resized image needs no more pixels than its target size.
  if (copy) {
    image.SetDecodeMinSize(1, 1);
  } else if (options.bResize()) {
    ImageHeader header;
    if (ProbeImage(sourcePath, file.sourceType, header)) {
      // The probe gives the upright size; without turning, the stored one counts.
      if (!options.bAutoOrient && OrientationSwapsSides(header.orientation))
        std::swap(header.width, header.height);
      const PixelSize least = ShrinkOnLoadSize(header.width, header.height, options);
      image.SetDecodeMinSize(static_cast<uint32_t>(least.width),
                             static_cast<uint32_t>(least.height));
    }
  }
  if (!image.Load(sourcePath, file.sourceType)) {
    file.failure = FileFailure::SourceLoad;
    return file;
  }
  if (copy) {
    file.kind = ProduceKind::Copy;
    return file;
  }

  if (file.sourceType == kFormatGif && file.outputType == kFormatGif && image.GetNumFrames() > 1) {
    file.kind = ProduceKind::AnimatedGif;
    const int32_t frames = image.GetNumFrames();
    image.Destroy();
    AnimationResult animation = ConvertAnimatedGif(sourcePath, options, frames);
    file.failure = animation.failure;
    file.statusSteps = animation.framesDone;
    file.bytes = std::move(animation.bytes);
    return file;
  }

  file.kind = ProduceKind::StillImage;
  // The full size of the picture as loaded (upright), whatever size the
  // decoder delivered.
  const PixelSize fullSize{static_cast<int32_t>(image.GetOriginalWidth()),
                           static_cast<int32_t>(image.GetOriginalHeight())};
  const uint32_t decodedType = image.GetType();
  const bool turnedUpright = image.WasTurnedUpright();
  MatchOutputColours(image, file.outputType);
  bool failed = false;
  const bool stampDrawn =
      TransformImage(image, options, EnlargeRule::HonourDontEnlarge, fullSize, failed);
  if (failed) {
    file.failure = FileFailure::Transform;
    return file;
  }
  PrepareForOutput(image, file.outputType, stampDrawn, options.nQuality);
  if (!EncodeToMemory(image, file.outputType, file.bytes)) {
    file.failure = FileFailure::Encode;
    return file;
  }
  if (options.bKeepMetadata)
    CarryMetadata(sourcePath, decodedType, file.outputType,
                  MetadataUpdate{image.GetWidth(), image.GetHeight(), turnedUpright}, file.bytes);
  return file;
}
