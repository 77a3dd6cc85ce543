#include "file_conversion.h"

#include "animated_gif.h"
#include "cx_image.h"
#include "image_transform.h"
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

  // The first frame is decoded even for a copy: a file that does not decode
  // is reported as unreadable rather than copied.
  CxImage image;
  if (!image.Load(sourcePath, file.sourceType)) {
    file.failure = FileFailure::SourceLoad;
    return file;
  }

  if (!options.ChangesPixels() && file.outputType == file.sourceType) {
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
  bool failed = false;
  const bool stampDrawn = TransformImage(image, options, EnlargeRule::HonourDontEnlarge, failed);
  if (failed) {
    file.failure = FileFailure::Transform;
    return file;
  }
  PrepareForOutput(image, file.outputType, stampDrawn, options.nQuality);
  if (!EncodeToMemory(image, file.outputType, file.bytes)) file.failure = FileFailure::Encode;
  return file;
}
