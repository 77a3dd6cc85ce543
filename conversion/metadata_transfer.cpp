#include "metadata_transfer.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "codecs/grey_encoding.h"
#include "metadata/colour_profile.h"

void MatchOutputColours(CxImage& image, uint32_t outputType) {
  if (!FormatHoldsMetadata(outputType) && !image.GetIccProfile().empty()) ConvertToSrgb(image);
}

void FitOutputProfile(CxImage& image, uint32_t outputType) {
  if (FormatHoldsMetadata(outputType) && !image.GetIccProfile().empty())
    FitProfileToPixels(image, EncodesAsGrey(image, outputType));
}

PhotoMetadata SourceMetadata(const SourceRead& source, const CxImage& loaded) {
  const uint32_t type = loaded.GetType();
  if (ContainerMetadataTravelsWithImage(type))
    return MetadataFromBlocks(loaded.GetExif(), loaded.GetXmp());
  PhotoMetadata metadata;
  if (FormatHoldsMetadata(type))
    ReadPhotoMetadata(source.Bytes().data(), source.Bytes().size(), metadata);
  return metadata;
}

void AttachMetadata(CxImage& image, uint32_t outputType, const PhotoMetadata& metadata,
                    const MetadataUpdate& update, MetadataReport& report) {
  MetadataBlocks blocks = PrepareMetadataBlocks(metadata, update, outputType, report);
  const bool container = ContainerMetadataTravelsWithImage(outputType);
  image.SetExif(container ? std::move(blocks.exif) : std::vector<uint8_t>());
  image.SetXmp(container ? std::move(blocks.xmp) : std::string());
  image.SetMetadataToWrite(container || blocks.Empty()
                               ? nullptr
                               : std::make_shared<const MetadataBlocks>(std::move(blocks)));
}
