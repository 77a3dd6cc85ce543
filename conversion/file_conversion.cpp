#include "file_conversion.h"

#include <utility>

#include "animation_conversion.h"
#include "codecs/codec.h"
#include "image/cx_image.h"
#include "image_transform.h"
#include "metadata_transfer.h"
#include "output_naming.h"

namespace {

// A copy is decoded too, so that a file that does not decode is reported as
// unreadable rather than copied; at the smallest size, as only that counts.
// A resized image needs no more pixels than its target size.
void ChooseDecodeSize(CxImage& image, const SourceFile& source, const ConversionOptions& options,
                      bool copy) {
  if (copy) {
    image.SetDecodeMinSize(1, 1);
    return;
  }
  if (!options.bResize()) return;
  ImageHeader header;
  if (!ProbeImage(source.path, source.type, header)) return;
  const PixelSize least = ShrinkOnLoadSize(header, options);
  image.SetDecodeMinSize(static_cast<uint32_t>(least.width), static_cast<uint32_t>(least.height));
}

void PrepareAnimation(CxImage& image, const SourceFile& source, const ConversionOptions& options,
                      PreparedFile& file) {
  file.kind = ProduceKind::Animation;
  const int32_t frames = image.GetNumFrames();
  const uint32_t decodedType = image.GetType();
  image.Destroy();
  AnimationResult animation =
      ConvertAnimationFile(source.path, decodedType, file.outputType, options, frames);
  file.failure = animation.failure;
  file.statusSteps = animation.framesDone;
  file.bytes = std::move(animation.bytes);
}

bool EncodeToMemory(const CxImage& image, uint32_t type, std::vector<uint8_t>& bytes) {
  CxMemFile out;
  if (!image.Encode(out, type)) return false;
  bytes = out.TakeBuffer();
  return true;
}

// Transforms, prepares and encodes the loaded image, then carries the
// source's metadata into the bytes.
void PrepareStillImage(CxImage& image, const SourceFile& source, const ConversionOptions& options,
                       PreparedFile& file) {
  file.kind = ProduceKind::StillImage;
  // The full size of the picture as loaded (upright), whatever size the
  // decoder delivered.
  const PixelSize fullSize{static_cast<int32_t>(image.GetOriginalWidth()),
                           static_cast<int32_t>(image.GetOriginalHeight())};
  const bool turnedUpright = image.WasTurnedUpright();
  const PhotoMetadata metadata =
      options.bKeepMetadata ? SourceMetadata(source.path, image) : PhotoMetadata{};
  MatchOutputColours(image, file.outputType);
  bool failed = false;
  const bool stampDrawn =
      TransformImage(image, options, EnlargeRule::HonourDontEnlarge, fullSize, failed);
  if (failed) {
    file.failure = FileFailure::Transform;
    return;
  }
  PrepareForOutput(image, file.outputType, stampDrawn, options.nQuality);
  const MetadataUpdate update{image.GetWidth(), image.GetHeight(), turnedUpright};
  AttachMetadata(image, file.outputType, metadata, update);
  if (!EncodeToMemory(image, file.outputType, file.bytes)) {
    file.failure = FileFailure::Encode;
    return;
  }
  CarryMetadata(metadata, file.outputType, update, file.bytes);
}

}  // namespace

PreparedFile PrepareFile(const SourceFile& source, const ConversionOptions& options) {
  PreparedFile file;
  file.sourceType = source.type;
  file.outputType = OutputFormatType(options, source);

  const bool copy = !options.ChangesPixels() && file.outputType == file.sourceType;
  CxImage image;
  image.SetAutoOrient(options.bAutoOrient);
  ChooseDecodeSize(image, source, options, copy);
  if (!image.Load(source.path, file.sourceType)) {
    file.failure = FileFailure::SourceLoad;
  } else if (copy) {
    file.kind = ProduceKind::Copy;
  } else if (image.GetNumFrames() > 1 &&
             ((file.sourceType == kFormatGif && file.outputType == kFormatGif) ||
              AnimatesThroughFrames(image.GetType(), file.outputType))) {
    PrepareAnimation(image, source, options, file);
  } else {
    PrepareStillImage(image, source, options, file);
  }
  return file;
}
