/*
 * Converts a JPEG to JPEG on its decoded sample planes when a turn is the only change asked for.
 * One function plans from an image header and the other works from the file itself; both put the
 * same tests and quality to HeldSampling, so they have to change together. Until the planes are
 * read, the second can still hand the file back by returning false; after that it collects the
 * metadata, releases the source and encodes.
 */
#include "turned_jpeg.h"

#include <memory>
#include <utility>

#include "codecs/jpeg_planes.h"
#include "image/orientation.h"
#include "image_transform.h"
#include "metadata/metadata.h"
#include "pixels/icc_profile.h"
#include "sealed_output.h"

namespace {

bool MayTurnPlanes(const ConversionOptions& options, uint32_t outputType) {
  return outputType == kFormatJpeg && OnlyTurns(options);
}

uint8_t OrientationToUse(uint8_t orientation, const ConversionOptions& options) {
  return options.bAutoOrient ? ValidOrientation(orientation) : kOrientationNormal;
}

}  // namespace

StoredSampling PlannedJpegPlanes(const ImageHeader& header, const ConversionOptions& options,
                                 uint32_t outputType) {
  if (header.type != kFormatJpeg || !MayTurnPlanes(options, outputType))
    return StoredSampling::kOther;
  const uint8_t orientation = OrientationToUse(header.orientation, options);
  // A header planned upright has its sides swapped already, so they are swapped back to the stored
  // ones: orientation 6 with a 3000 x 4000 header asks about 4000 x 3000.
  const bool upright = OrientationSwapsSides(orientation);
  return HeldSampling(header.sampling, upright ? header.height : header.width,
                      upright ? header.width : header.height, StillImageTurn(orientation, options),
                      OutputQuality(options.nQuality, false));
}

bool PrepareTurnedJpeg(SourceRead& read, const SourceFile& source, const ConversionOptions& options,
                       const std::string& outputFolder, PreparedFile& file) {
  if (!MayTurnPlanes(options, file.outputType)) return false;
  const std::unique_ptr<CxFile> stream = read.Stream();
  JpegPlanesReader reader;
  if (!stream || !reader.ReadHeader(*stream)) return false;
  const uint8_t orientation = OrientationToUse(reader.Orientation(), options);
  const ImageTurn turn = StillImageTurn(orientation, options);
  const int32_t quality = OutputQuality(options.nQuality, false);
  const StoredSampling held =
      HeldSampling(reader.Sampling(), reader.Width(), reader.Height(), turn, quality);
  // A profile of another colour space than the samples' has the pixels
  // converted to sRGB, which needs the frame.
  const bool grey = held == StoredSampling::kGrey;
  if (held == StoredSampling::kOther ||
      (!reader.Icc().empty() && !ProfileFitsPixels(reader.Icc(), grey)))
    return false;
  JpegPlanes planes;
  if (!reader.ReadPlanes(held, turn, planes)) return false;

  file.kind = ProduceKind::StillImage;
  file.warnings.incomplete = planes.incomplete;
  PhotoMetadata metadata;
  if (options.bKeepMetadata) ReadPhotoMetadata(read.Bytes().data(), read.Bytes().size(), metadata);
  // Has to follow the metadata, which is read from these bytes.
  read.Release();
  // The metadata gets the size after the turn: 4000 x 3000 planes under a side-swapping turn are
  // recorded as 3000 x 4000.
  const bool swapped = TurnSwapsSides(turn);
  const MetadataUpdate update{swapped ? planes.height : planes.width,
                              swapped ? planes.width : planes.height,
                              orientation != kOrientationNormal};
  const MetadataBlocks blocks =
      PrepareMetadataBlocks(metadata, update, file.outputType, file.metadata);
  WriteOutput(outputFolder, source, file, [&](CxFile& out) {
    const bool encoded =
        EncodeJpegPlanes(out, planes, turn, quality, blocks.Empty() ? nullptr : &blocks);
    planes = JpegPlanes{};  // freed before the temporary is synced
    return encoded;
  });
  // Returned whatever came of the writing: the file has been dealt with here and must not go
  // through a frame as well.
  return true;
}
