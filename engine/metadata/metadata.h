#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Photo metadata (EXIF, IPTC, XMP) carried from a source file into a
// converted output, over exiv2. The embedded ICC profile travels with the
// image itself (CxImage::GetIccProfile) through the codecs.
//
// Nothing here throws, and no input can make a conversion fail: metadata that
// is damaged or too large is left out, and the image is written without it.
// Safe to call from any number of threads: every call into exiv2 (whose XMP
// toolkit keeps global state) is serialised by one lock inside metadata.cpp.

// The metadata of one file, as self-contained blocks.
struct PhotoMetadata {
  // EXIF as a TIFF structure (the payload of a JPEG APP1 block after
  // "Exif\0\0"), without the thumbnail and without the tags that describe how
  // the source stored its pixels (sizes, strips, compression, colour map,
  // embedded profile): an output's own encoder describes those.
  std::vector<uint8_t> exif;
  std::vector<uint8_t> iptc;  // IPTC-IIM datasets
  std::string xmp;            // the XMP packet

  bool Empty() const { return exif.empty() && iptc.empty() && xmp.empty(); }
};

// The largest block carried; larger ones are left out.
inline constexpr size_t kMaxMetadataBlockBytes = 4u << 20;

// True for the formats that hold EXIF, XMP and an ICC profile (JPEG, PNG,
// TIFF, WebP, HEIF, AVIF, JPEG XL; IPTC only the first three); BMP, PCX and
// GIF hold none of them.
bool FormatHoldsMetadata(uint32_t imageType);

// True for the formats whose decoder hands over the EXIF and XMP of the
// file's container with the image, and whose encoder, where there is one,
// writes what the image carries (CxImage::GetExif, GetXmp): WebP, HEIF,
// AVIF, JPEG XL.
bool ContainerMetadataTravelsWithImage(uint32_t imageType);

// Reads the metadata of an image file. Blocks that cannot be decoded or are
// larger than kMaxMetadataBlockBytes are left out. False, with metadata
// empty, when the file's metadata cannot be read at all.
bool ReadPhotoMetadata(const std::string& path, PhotoMetadata& metadata);

// The metadata of such a container, from the blocks its decoder found (an
// EXIF TIFF structure, an XMP packet), cleaned as ReadPhotoMetadata cleans
// what it reads. A block that does not decode is left out.
PhotoMetadata MetadataFromBlocks(const std::vector<uint8_t>& exif, const std::string& xmp);

// What changed between the source and the output.
struct MetadataUpdate {
  uint32_t width = 0;  // pixel size of the output
  uint32_t height = 0;
  // The pixels were turned upright from a stored orientation: the orientation
  // becomes 1, so that no viewer turns them a second time.
  bool resetOrientation = false;
};

// Writes the blocks into an encoded JPEG, PNG or TIFF file held in memory,
// keeping its ICC profile and, for TIFF, its own description of the pixels.
// EXIF pixel dimensions (and XMP ones, where present) are set to the output
// size. A block the output cannot take is left out and the others written;
// when nothing can be written, encoded keeps the bytes it had. Returns true
// when every block was written.
bool WritePhotoMetadata(const PhotoMetadata& metadata, const MetadataUpdate& update,
                        std::vector<uint8_t>& encoded);

// The EXIF and XMP blocks with the update applied, for an encoder that
// writes them itself (ContainerMetadataTravelsWithImage). A block that
// cannot be updated is left out; IPTC is dropped.
PhotoMetadata UpdatedBlocks(const PhotoMetadata& metadata, const MetadataUpdate& update);
