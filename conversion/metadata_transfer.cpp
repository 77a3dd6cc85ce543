#include "metadata_transfer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "metadata/colour_profile.h"

namespace {

constexpr int64_t kWholeFileBytes = int64_t{256} << 20;
constexpr int64_t kHeadBytes = int64_t{16} << 20;

}  // namespace

void MatchOutputColours(CxImage& image, uint32_t outputType) {
  if (!FormatHoldsMetadata(outputType) && !image.GetIccProfile().empty()) ConvertToSrgb(image);
}

PhotoMetadata ReadSourceMetadata(const std::string& path, const CxImage& decoded,
                                 uint32_t decodedType) {
  PhotoMetadata metadata;
  if (!FormatHoldsMetadata(decodedType)) {
    if (const MetadataBlocks* blocks = decoded.GetMetadataRead())
      metadata = PhotoMetadataFromBlocks(*blocks);
    return metadata;
  }
  // A read of its own, for now; the decoder's bytes would serve as well.
  // Memory stays bounded: of a very large file only the head is read, which
  // holds a JPEG's or PNG's metadata (not a trailer, nor a TIFF's tags).
  CxIOFile file;
  if (!file.Open(path, "rb")) return metadata;
  const int64_t size = file.Size();
  std::vector<uint8_t> bytes(static_cast<size_t>(
      std::clamp<int64_t>(size > kWholeFileBytes ? kHeadBytes : size, 0, kWholeFileBytes)));
  if (!bytes.empty() && file.Read(bytes.data(), 1, bytes.size()) == bytes.size())
    ReadPhotoMetadata(bytes.data(), bytes.size(), metadata);
  return metadata;
}

void AttachMetadata(CxImage& image, const PhotoMetadata& source, uint32_t outputType,
                    const MetadataUpdate& update, MetadataReport& report) {
  MetadataBlocks blocks = PrepareMetadataBlocks(source, update, outputType, report);
  image.SetMetadataToWrite(
      blocks.Empty() ? nullptr : std::make_shared<const MetadataBlocks>(std::move(blocks)));
}
