#include "file_conversion.h"

#include <algorithm>
#include <utility>

#include "animation_conversion.h"
#include "image/cx_image.h"
#include "image/orientation.h"
#include "image_transform.h"
#include "metadata_transfer.h"
#include "output_naming.h"
#include "sealed_output.h"
#include "source_read.h"
#include "stream_still_image.h"
#include "turned_jpeg.h"

namespace {

// A still image of a multi-page file is its first page; the pages it has,
// when there are others.
int32_t SkippedPagesOf(const CxImage& image) {
  return image.GetType() == kFormatTiff && image.GetNumFrames() > 1 ? image.GetNumFrames() : 0;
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
      ConvertAnimationFile(source.path, decodedType, file.outputType, options, frames);
  file.failure = animation.failure;
  file.statusSteps = animation.framesDone;
  if (animation.incomplete) file.warnings.incomplete = true;
  if (file.failure == FileFailure::None) WriteBytes(outputFolder, source, animation.bytes, file);
}

// Encodes image, turned by pending (the turn left to the writer), with its
// metadata, straight into the output's temporary, and frees its pixels as
// soon as the encoding is done.
void EncodeOutput(CxImage& image, ImageTurn pending, const SourceFile& source,
                  const std::string& outputFolder, PreparedFile& file) {
  WriteOutput(outputFolder, source, file, [&](CxFile& out) {
    const bool encoded = pending == ImageTurn::kNone
                             ? image.Encode(out, file.outputType)
                             : image.EncodeTurned(out, file.outputType, pending);
    image.Destroy();
    return encoded;
  });
}

// Turns (upright by the orientation tag, then the rotation step),
// transforms, prepares and encodes the image, loaded as stored, with the
// source's metadata written in its place by the encoder. The turn is one step: in place when it
// keeps the sides, else left to the writer where it can take it, else a turned frame that replaces
// the loaded one.
void PrepareStillImage(CxImage& image, SourceRead& read, const SourceFile& source,
                       const ConversionOptions& options, const std::string& outputFolder,
                       PreparedFile& file) {
  file.kind = ProduceKind::StillImage;
  file.warnings.pages = SkippedPagesOf(image);
  const uint8_t orientation = options.bAutoOrient ? image.GetExifOrientation() : kOrientationNormal;
  const ImageTurn turn = StillImageTurn(orientation, options);
  const bool writerTurns = TurnsWhileEncoding(turn, options, file.outputType);
  // The full size of the picture as turned, whatever size the decoder
  // delivered.
  PixelSize fullSize{static_cast<int32_t>(image.GetOriginalWidth()),
                     static_cast<int32_t>(image.GetOriginalHeight())};
  if (TurnSwapsSides(turn)) std::swap(fullSize.width, fullSize.height);
  const bool carryMetadata = options.bKeepMetadata && FormatHoldsMetadata(file.outputType);
  const PhotoMetadata metadata = carryMetadata ? SourceMetadata(read, image) : PhotoMetadata{};
  read.Release();
  MatchOutputColours(image, file.outputType);
  if (!writerTurns && !image.Turn(turn)) {
    file.failure = options.bRotate() ? FileFailure::Transform : FileFailure::SourceLoad;
    return;
  }
  // Upright now (or once the writer has turned it): no orientation is left
  // for an encoder that would write one of its own.
  if (orientation != kOrientationNormal) image.SetExifOrientation(kOrientationNormal);
  bool failed = false;
  const bool stampDrawn =
      TransformTurnedImage(image, options, EnlargeRule::HonourDontEnlarge, fullSize, failed);
  if (failed) {
    file.failure = FileFailure::Transform;
    return;
  }
  PrepareForOutput(image, file.outputType, stampDrawn, options.nQuality);
  FitOutputProfile(image, file.outputType);
  const bool swapped = writerTurns && TurnSwapsSides(turn);
  const MetadataUpdate update{swapped ? image.GetHeight() : image.GetWidth(),
                              swapped ? image.GetWidth() : image.GetHeight(),
                              orientation != kOrientationNormal};
  AttachMetadata(image, file.outputType, metadata, update, file.metadata);
  EncodeOutput(image, writerTurns ? turn : ImageTurn::kNone, source, outputFolder, file);
}

}  // namespace

PreparedFile PrepareFile(const SourceFile& source, const ConversionOptions& options,
                         const std::string& outputFolder, const PreparationPlan& plan) {
  PreparedFile file;
  file.sourceType = source.type;
  file.outputType = plan.outputType;

  // Loaded as stored: a still image is turned upright together with the
  // rotation step, in one turn. The least size is that of the upright
  // picture, so it is turned back to the stored one.
  CxImage image;
  image.SetAutoOrient(false);
  PixelSize least = plan.leastDecodeSize;
  if (options.bAutoOrient && plan.header && OrientationSwapsSides(plan.header->orientation))
    std::swap(least.width, least.height);
  image.SetDecodeMinSize(static_cast<uint32_t>(std::max(least.width, 0)),
                         static_cast<uint32_t>(std::max(least.height, 0)));
  // One read of the file serves the decoder and the metadata.
  SourceRead read(source.path);
  if (plan.turnsJpegPlanes && PrepareTurnedJpeg(read, source, options, outputFolder, file))
    return file;
  if (plan.streams &&
      StreamStillImage(read, source, options, outputFolder, plan, file) == StreamOutcome::Done)
    return file;
  if (!read.Load(image, file.sourceType)) {
    file.failure = FileFailure::SourceLoad;
    return file;
  }
  file.warnings.incomplete = image.IsIncomplete();
  if (plan.copy) {
    file.kind = ProduceKind::Copy;
  } else if (image.GetNumFrames() > 1 &&
             ((file.sourceType == kFormatGif && file.outputType == kFormatGif) ||
              AnimatesThroughFrames(image.GetType(), file.outputType))) {
    read.Release();  // the frames are read from the file one by one
    PrepareAnimation(image, source, options, outputFolder, file);
  } else {
    PrepareStillImage(image, read, source, options, outputFolder, file);
  }
  return file;
}

PreparedFile PrepareFile(const SourceFile& source, const ConversionOptions& options,
                         const std::string& outputFolder) {
  return PrepareFile(source, options, outputFolder, PlanPreparation(source, options));
}
