/*
 * Two format predicates decide the route metadata takes: as blocks on the image, through the
 * encoded bytes, or not at all. SourceMetadata has to read the loaded image before AttachMetadata,
 * which replaces the image's blocks.
 */
#include "metadata_transfer.h"

#include "metadata/colour_profile.h"

void MatchOutputColours(CxImage& image, uint32_t outputType) {
  if (!FormatHoldsMetadata(outputType) && !image.GetIccProfile().empty()) ConvertToSrgb(image);
}

PhotoMetadata SourceMetadata(const std::string& sourcePath, const CxImage& loaded) {
  const uint32_t type = loaded.GetType();
  if (ContainerMetadataTravelsWithImage(type))
    return MetadataFromBlocks(loaded.GetExif(), loaded.GetXmp());
  PhotoMetadata metadata;
  if (FormatHoldsMetadata(type)) ReadPhotoMetadata(sourcePath, metadata);
  return metadata;
}

void AttachMetadata(CxImage& image, uint32_t outputType, const PhotoMetadata& metadata,
                    const MetadataUpdate& update) {
  // Stays empty for other outputs or when there is no metadata, so the setters below clear the
  // blocks the decoder left on the image.
  PhotoMetadata blocks;
  if (ContainerMetadataTravelsWithImage(outputType) && !metadata.Empty())
    blocks = UpdatedBlocks(metadata, update);
  image.SetExif(std::move(blocks.exif));
  image.SetXmp(std::move(blocks.xmp));
}

bool MetadataIsWrittenIntoTheFile(uint32_t outputType) {
  return FormatHoldsMetadata(outputType) && !ContainerMetadataTravelsWithImage(outputType);
}

void CarryMetadata(const PhotoMetadata& metadata, uint32_t outputType, const MetadataUpdate& update,
                   std::vector<uint8_t>& bytes) {
  // For other outputs the bytes stay untouched.
  if (MetadataIsWrittenIntoTheFile(outputType)) WritePhotoMetadata(metadata, update, bytes);
}
