#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/metadata_blocks.h"
#include "metadata/metadata_report.h"

// Photo metadata (EXIF, XMP, IPTC and Photoshop's image resources) carried
// from a source file into a converted output, in two steps:
//
//   1. ReadPhotoMetadata takes the source file's bytes in memory, the same
//      bytes the decoder reads, so that one read of the file serves both.
//      It reads JPEG, PNG and TIFF files; for the newer containers the
//      decoder hands over what it found (CxImage::GetExif, GetXmp) and
//      MetadataFromBlocks takes it.
//   2. PrepareMetadataBlocks makes the blocks one output will hold, with
//      its pixel size and orientation; the encoder writes them in their
//      place while it writes the file (CxImage::SetMetadataToWrite; the
//      WebP and AVIF encoders take EXIF and XMP from CxImage::SetExif,
//      SetXmp).
//
// Blocks are carried as the source held them wherever the output can take
// them so: a maker note stays where its offsets point, IPTC dates and times
// keep their exact bytes, an XMP packet keeps its text. Nothing here throws,
// and no input can make a conversion fail: a damaged part is left out whole,
// never copied half way, and the image is written without it. Safe to call
// from any number of threads: exiv2's part runs under one lock
// (exiv2_session.h).

// The metadata of a source file.
struct PhotoMetadata {
  // EXIF as a TIFF structure: the source's own block (JPEG APP1, PNG eXIf),
  // or for a TIFF source one made by exiv2 from the file's tags.
  std::vector<uint8_t> exif;
  bool exifAsStored = false;  // exif is the file's own block, byte for byte
  std::string xmp;            // the main packet, as stored
  std::string xmpExtensionGuid;
  std::string xmpExtension;   // Extended XMP, put together and checked
  std::vector<uint8_t> iptc;  // every IPTC dataset, from all the places that hold them
  std::string iptcFrom;       // those places, for the report: "2 APP13 segments, ..."
  // Photoshop image resources other than IPTC and thumbnails.
  std::vector<uint8_t> photoshop;
  // What reading found worth saying: parts dropped as damaged, where IPTC
  // came from.
  MetadataReport found;

  bool Empty() const {
    return exif.empty() && xmp.empty() && xmpExtension.empty() && iptc.empty() && photoshop.empty();
  }
};

// The largest block carried; larger ones are left out.
inline constexpr size_t kMaxMetadataBlockBytes = 4u << 20;

// True for the formats that hold EXIF, XMP and an ICC profile (JPEG, PNG,
// TIFF, WebP, HEIF, AVIF, JPEG XL; IPTC only the first three); BMP, PCX and
// GIF hold none of them.
bool FormatHoldsMetadata(uint32_t imageType);

// Reads the metadata of a JPEG, PNG or TIFF file from its bytes (data stays
// the caller's). False, with metadata empty, for bytes of another format;
// damaged or oversized parts are left out and said so in metadata.found.
bool ReadPhotoMetadata(const uint8_t* data, size_t size, PhotoMetadata& metadata);

// True for the formats whose decoder hands over the EXIF and XMP of the
// file's container with the image (CxImage::GetExif, GetXmp), and whose
// encoder, where there is one, writes what the image carries: WebP, HEIF,
// AVIF, JPEG XL.
bool ContainerMetadataTravelsWithImage(uint32_t imageType);

// The metadata of such a container, from the blocks its decoder found (an
// EXIF TIFF structure, an XMP packet), as stored; PrepareMetadataBlocks
// leaves out what is damaged.
PhotoMetadata MetadataFromBlocks(const std::vector<uint8_t>& exif, const std::string& xmp);

// What changed between the source and the output.
struct MetadataUpdate {
  uint32_t width = 0;  // pixel size of the output
  uint32_t height = 0;
  // The pixels were turned upright from a stored orientation: the orientation
  // becomes 1, so that no viewer turns them a second time.
  bool resetOrientation = false;
};

// The blocks an output of outputType holds: EXIF and XMP pixel dimensions
// set to the output size where present, the orientation reset on request,
// the EXIF thumbnail left out (it shows the source), and what the format
// cannot hold or a JPEG segment cannot take left out.
// report lists what was carried, patched or dropped.
MetadataBlocks PrepareMetadataBlocks(const PhotoMetadata& metadata, const MetadataUpdate& update,
                                     uint32_t outputType, MetadataReport& report);
