/*
 * Converts a still picture by drawing rows through a chain of stages. StreamsStillImage decides
 * from the header whether a file qualifies; StreamStillImage then opens the decoder, works out on
 * small facts images what resizing and preparing would do, adds a stage for each that is needed,
 * and lets the encoder draw from the last one. The Declined returns come before file is changed,
 * so the caller can still take the frame path; with Done, a failure is recorded in file.
 */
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
#include "prepared_rows.h"
#include "sealed_output.h"

namespace {

// What the writer reads of the facts beside the rows: a step that changes
// any of them changes the pixels too.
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

}  // namespace

bool StreamsStillImage(const ImageHeader& header, const ConversionOptions& options,
                       uint32_t outputType) {
  // With auto orientation off the stored orientation is ignored, so it does not rule out
  // streaming.
  const uint8_t orientation = options.bAutoOrient ? header.orientation : kOrientationNormal;
  // A decoder limited to full-size rows qualifies only when no resize is asked for.
  const bool decodesRows = header.rows == RowDecoding::AnyScale ||
                           (header.rows == RowDecoding::FullSize && !options.bResize());
  return decodesRows && header.numFrames <= 1 &&
         StillImageTurn(orientation, options) == ImageTurn::kNone &&
         !TransformNeedsFrame(options) && EncodesRows(outputType);
}

StreamOutcome StreamStillImage(const SourceRead& read, const SourceFile& source,
                               const ConversionOptions& options, const std::string& outputFolder,
                               const PreparationPlan& plan, PreparedFile& file) {
  // Declared before decoded, which reads from it, so that it is destroyed later.
  const std::unique_ptr<CxFile> stream = read.Stream();
  if (!stream) return StreamOutcome::Declined;
  DecodeRequest request;
  // Clamped before the cast: -1 would otherwise become 4294967295.
  request.minWidth = static_cast<uint32_t>(std::max(plan.leastDecodeSize.width, 0));
  request.minHeight = static_cast<uint32_t>(std::max(plan.leastDecodeSize.height, 0));
  request.autoOrient = false;
  CxImage facts;
  const std::unique_ptr<DecodedRows> decoded = DecodeRows(*stream, file.sourceType, facts, request);
  if (!decoded) return StreamOutcome::Declined;
  // Checked again on the facts the decoder reports, which may differ from the header the plan was
  // made from.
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
    // Only the facts matter here, so one pixel is enough; the rows themselves go through
    // ResampledRows.
    if (!resizedFacts.Resample(1, 1, 0)) return StreamOutcome::Declined;
  }
  CxImage& resizedOrDecoded = size ? resizedFacts : facts;
  // The steps before the writer: on the rows a band at a time where they
  // change the pixels (flattening, raising the depth, converting colours).
  CxImage preparedFacts = resizedOrDecoded;
  PrepareOutputFacts(preparedFacts, file.outputType, options.nQuality);
  const bool prepareRows = !(PixelLayout(preparedFacts) == PixelLayout(resizedOrDecoded));
  // The facts the writer reads: the prepared ones beside prepared rows, else
  // the rows' own, prepared likewise (the quality is all that changes).
  if (!prepareRows) PrepareOutputFacts(resizedOrDecoded, file.outputType, options.nQuality);
  CxImage& outputFacts = prepareRows ? preparedFacts : resizedOrDecoded;
  std::optional<ResampledRows> resized;
  // Keeps a reference to the stage before it, so it is declared last and destroyed first.
  std::optional<PreparedRows> prepared;
  try {
    if (size)
      resized.emplace(*decoded, resizedFacts, static_cast<uint32_t>(size->width),
                      static_cast<uint32_t>(size->height));
    ImageRows& beforePreparing = resized ? static_cast<ImageRows&>(*resized) : *decoded;
    if (prepareRows)
      prepared.emplace(beforePreparing, outputFacts, file.outputType, options.nQuality);
  } catch (const std::bad_alloc&) {
    return StreamOutcome::Declined;
  }
  ImageRows& rows = prepared  ? static_cast<ImageRows&>(*prepared)
                    : resized ? static_cast<ImageRows&>(*resized)
                              : static_cast<ImageRows&>(*decoded);

  file.kind = ProduceKind::StillImage;
  const bool carryMetadata = options.bKeepMetadata && FormatHoldsMetadata(file.outputType);
  const PhotoMetadata metadata = carryMetadata ? SourceMetadata(read, facts) : PhotoMetadata{};
  // The size given is that of the last stage, so after a resize it is the new one.
  AttachMetadata(outputFacts, file.outputType, metadata, {rows.Width(), rows.Height(), false},
                 file.metadata);
  WriteOutput(outputFolder, source, file, [&](CxFile& out) {
    // The failure flags are tested after EncodeRows, which draws the rows; without them an output
    // holding blank rows could be sealed.
    return EncodeRows(out, file.outputType, rows) && !decoded->Failed() &&
           !(prepared && prepared->Failed());
  });
  // Replaces the encoding failure recorded by WriteOutput with the stage that caused it; a decoder
  // failure takes precedence over one in preparing.
  if (prepared && prepared->Failed() && !decoded->Failed()) {
    file.failure = FileFailure::Transform;
    file.writeFailure = {};
  } else if (decoded->Failed()) {
    file.failure = FileFailure::SourceLoad;
    file.writeFailure = {};
  }
  // Asked for only after encoding, when the rows have been drawn from the decoder.
  file.warnings.incomplete = decoded->Incomplete();
  return StreamOutcome::Done;
}
