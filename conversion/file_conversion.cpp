#include "file_conversion.h"

#include <algorithm>
#include <utility>

#include "animated_gif.h"
#include "animation_conversion.h"
#include "image/cx_image.h"
#include "image_transform.h"
#include "io/cx_atomic_file.h"
#include "metadata_transfer.h"
#include "output_naming.h"
#include "paths.h"

namespace {

// Writes the output through write(CxFile&) into a temporary in the output
// folder (named after the source until the ordered stage names it) and
// seals it.
template <typename Write>
void WriteOutput(const std::string& outputFolder, const SourceFile& source, PreparedFile& file,
                 Write&& write) {
  AtomicFileWriter writer(paths::Join(outputFolder, source.name));
  file.writeFailure = writer.Open();
  if (file.writeFailure) {
    CxAtomicFile stream(writer);
    if (write(stream))
      file.writeFailure = writer.Seal(file.output);
    else  // a stream that refused bytes says why; otherwise the encoder gave up
      file.writeFailure = writer.Status();
  }
  if (file.output.Empty()) file.failure = FileFailure::Encode;
}

void WriteBytes(const std::string& outputFolder, const SourceFile& source,
                const std::vector<uint8_t>& bytes, PreparedFile& file) {
  WriteOutput(outputFolder, source, file, [&bytes](CxFile& out) {
    return out.Write(bytes.data(), 1, bytes.size()) == bytes.size();
  });
}

void PrepareAnimation(CxImage& image, const SourceFile& source, const ConversionOptions& options,
                      const std::string& outputFolder, PreparedFile& file) {
  file.kind = ProduceKind::Animation;
  const int32_t frames = image.GetNumFrames();
  const uint32_t decodedType = image.GetType();
  image.Destroy();
  AnimationResult animation =
      file.outputType == kFormatGif && decodedType == kFormatGif
          ? ConvertAnimatedGif(source.path, options, frames)
          : ConvertThroughFrames(source.path, decodedType, file.outputType, options, frames);
  file.failure = animation.failure;
  file.statusSteps = animation.framesDone;
  if (file.failure == FileFailure::None) WriteBytes(outputFolder, source, animation.bytes, file);
}

// Encodes straight into the output's temporary; the metadata that exiv2
// writes into the finished file is carried through an encoding in memory.
void EncodeOutput(const CxImage& image, const PhotoMetadata& metadata, const MetadataUpdate& update,
                  const SourceFile& source, const std::string& outputFolder, PreparedFile& file) {
  if (!metadata.Empty() && MetadataIsWrittenIntoTheFile(file.outputType)) {
    CxMemFile out;
    if (!image.Encode(out, file.outputType)) {
      file.failure = FileFailure::Encode;
      return;
    }
    std::vector<uint8_t> bytes = out.TakeBuffer();
    CarryMetadata(metadata, file.outputType, update, bytes);
    WriteBytes(outputFolder, source, bytes, file);
    return;
  }
  WriteOutput(outputFolder, source, file,
              [&](CxFile& out) { return image.Encode(out, file.outputType); });
}

// Transforms, prepares and encodes the loaded image with the source's
// metadata.
void PrepareStillImage(CxImage& image, const SourceFile& source, const ConversionOptions& options,
                       const std::string& outputFolder, PreparedFile& file) {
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
  EncodeOutput(image, metadata, update, source, outputFolder, file);
}

}  // namespace

PreparedFile PrepareFile(const SourceFile& source, const ConversionOptions& options,
                         const std::string& outputFolder, const PreparationPlan& plan) {
  PreparedFile file;
  file.sourceType = source.type;
  file.outputType = plan.outputType;

  CxImage image;
  image.SetAutoOrient(options.bAutoOrient);
  image.SetDecodeMinSize(static_cast<uint32_t>(std::max(plan.leastDecodeSize.width, 0)),
                         static_cast<uint32_t>(std::max(plan.leastDecodeSize.height, 0)));
  if (!image.Load(source.path, file.sourceType)) {
    file.failure = FileFailure::SourceLoad;
  } else if (plan.copy) {
    file.kind = ProduceKind::Copy;
  } else if (image.GetNumFrames() > 1 &&
             ((file.sourceType == kFormatGif && file.outputType == kFormatGif) ||
              AnimatesThroughFrames(image.GetType(), file.outputType))) {
    PrepareAnimation(image, source, options, outputFolder, file);
  } else {
    PrepareStillImage(image, source, options, outputFolder, file);
  }
  return file;
}

PreparedFile PrepareFile(const SourceFile& source, const ConversionOptions& options,
                         const std::string& outputFolder) {
  return PrepareFile(source, options, outputFolder, PlanPreparation(source, options));
}
