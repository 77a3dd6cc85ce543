#include "stream_still_image.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "image/decoded_rows.h"
#include "image/orientation.h"
#include "image_transform.h"
#include "metadata_transfer.h"
#include "pixels/resample.h"
#include "sealed_output.h"

namespace {

// What the writer reads of the facts beside the rows: a step that changes
// any of them would have changed the pixels.
struct PixelLayout {
  uint32_t bpp;
  bool alpha;
  int32_t transIndex;
  std::vector<uint8_t> profile;

  explicit PixelLayout(const CxImage& facts)
      : bpp(facts.GetBpp()),
        alpha(facts.AlphaIsValid()),
        transIndex(facts.GetTransIndex()),
        profile(facts.GetIccProfile()) {}
  friend bool operator==(const PixelLayout&, const PixelLayout&) = default;
};

// The steps of the frame path before the writer, on the facts alone
// (a 1 x 1 stand-in of the picture): false when one of them changed the
// pixels' layout or colours, which the rows would then need too.
bool PrepareFacts(CxImage& facts, uint32_t outputType, int32_t quality) {
  const PixelLayout before(facts);
  MatchOutputColours(facts, outputType);
  PrepareForOutput(facts, outputType, false, quality);
  FitOutputProfile(facts, outputType);
  return PixelLayout(facts) == before;
}

}  // namespace

bool StreamsStillImage(const ImageHeader& header, const ConversionOptions& options,
                       uint32_t outputType) {
  const uint8_t orientation = options.bAutoOrient ? header.orientation : kOrientationNormal;
  return DecodesRows(header.type) && header.numFrames <= 1 &&
         StillImageTurn(orientation, options) == ImageTurn::kNone &&
         !TransformNeedsFrame(options) && EncodesRows(outputType) &&
         !(header.bpp <= 8 && options.bResize());
}

StreamOutcome StreamStillImage(const SourceRead& read, const SourceFile& source,
                               const ConversionOptions& options, const std::string& outputFolder,
                               const PreparationPlan& plan, PreparedFile& file) {
  const std::unique_ptr<CxFile> stream = read.Open();
  if (!stream) return StreamOutcome::Declined;
  DecodeRequest request;
  request.minWidth = static_cast<uint32_t>(std::max(plan.leastDecodeSize.width, 0));
  request.minHeight = static_cast<uint32_t>(std::max(plan.leastDecodeSize.height, 0));
  request.autoOrient = false;
  CxImage facts;
  const std::unique_ptr<DecodedRows> decoded = DecodeRows(*stream, file.sourceType, facts, request);
  if (!decoded) return StreamOutcome::Declined;
  const uint8_t orientation = options.bAutoOrient ? facts.GetExifOrientation() : kOrientationNormal;
  if (StillImageTurn(orientation, options) != ImageTurn::kNone) return StreamOutcome::Declined;

  // The resize step on the full size, whatever size the decoder delivers.
  std::optional<PixelSize> size;
  if (options.bResize()) {
    size = PlanResize(facts.GetOriginalWidth(), facts.GetOriginalHeight(), options,
                      EnlargeRule::HonourDontEnlarge);
    if (size && (size->width <= 0 || size->height <= 0)) return StreamOutcome::Declined;
  }
  CxImage resizedFacts;  // the facts as the resize step leaves a frame
  if (size) {
    resizedFacts = facts;
    if (!resizedFacts.Resample(1, 1, 0)) return StreamOutcome::Declined;
  }
  CxImage& outputFacts = size ? resizedFacts : facts;
  if (!PrepareFacts(outputFacts, file.outputType, options.nQuality)) return StreamOutcome::Declined;
  std::optional<ResampledRows> resized;
  try {
    if (size)
      resized.emplace(*decoded, outputFacts, static_cast<uint32_t>(size->width),
                      static_cast<uint32_t>(size->height));
  } catch (const std::bad_alloc&) {
    return StreamOutcome::Declined;
  }
  ImageRows& rows = resized ? static_cast<ImageRows&>(*resized) : *decoded;

  file.kind = ProduceKind::StillImage;
  const bool carryMetadata = options.bKeepMetadata && FormatHoldsMetadata(file.outputType);
  const PhotoMetadata metadata = carryMetadata ? SourceMetadata(read, facts) : PhotoMetadata{};
  AttachMetadata(outputFacts, file.outputType, metadata, {rows.Width(), rows.Height(), false},
                 file.metadata);
  WriteOutput(outputFolder, source, file, [&](CxFile& out) {
    return EncodeRows(out, file.outputType, rows) && !decoded->Failed();
  });
  if (decoded->Failed()) {
    file.failure = FileFailure::SourceLoad;
    file.writeFailure = {};
  }
  file.warnings.incomplete = decoded->Incomplete();
  return StreamOutcome::Done;
}
