#include "metadata_transfer.h"

#include "metadata/colour_profile.h"

void MatchOutputColours(CxImage& image, uint32_t outputType) {
  if (!FormatHoldsMetadata(outputType) && !image.GetIccProfile().empty()) ConvertToSrgb(image);
}

void CarryMetadata(const std::string& sourcePath, uint32_t sourceType, uint32_t outputType,
                   const MetadataUpdate& update, std::vector<uint8_t>& bytes) {
  if (!FormatHoldsMetadata(sourceType) || !FormatHoldsMetadata(outputType)) return;
  PhotoMetadata metadata;
  if (ReadPhotoMetadata(sourcePath, metadata)) WritePhotoMetadata(metadata, update, bytes);
}
