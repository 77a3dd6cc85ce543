/*
 * Decides which of a source's metadata blocks one output gets, and reports the fate of each. The
 * output type selects size limits and permitted kinds, then EXIF, XMP, Extended XMP, IPTC and
 * Photoshop resources are handled in turn. EXIF and XMP are rewritten under WithExiv2; the others
 * are copied as bytes.
 */
#include "metadata/metadata.h"

#include "image/image_format_type.h"
#include "metadata/exif_block.h"
#include "metadata/exiv2_session.h"
#include "metadata/iptc_datasets.h"
#include "metadata/photoshop_resources.h"
#include "metadata/xmp_packet.h"

namespace {

// A JPEG marker segment holds 65533 bytes after its length field; the EXIF
// and XMP segments start with their identifiers ("Exif\0\0", the XMP
// namespace and its zero).
constexpr size_t kJpegSegmentBytes = 65533;
// These come to 65527 and 65504 bytes, the same limits JpegMetadataSegments tests before it writes
// a block.
constexpr size_t kJpegExifBytes = kJpegSegmentBytes - 6;
constexpr size_t kJpegXmpBytes = kJpegSegmentBytes - 29;

// The defaults serve PNG and TIFF: full block size and IPTC, but no JPEG-only blocks.
struct OutputRoom {
  size_t exif = kMaxMetadataBlockBytes;
  size_t xmp = kMaxMetadataBlockBytes;
  bool jpegOnlyBlocks = false;  // Extended XMP and Photoshop's resources
  bool iptc = true;
};

OutputRoom RoomIn(uint32_t type) {
  if (type == kFormatJpeg) return {kJpegExifBytes, kJpegXmpBytes, true, true};
  if (ContainerMetadataTravelsWithImage(type))
    return {kMaxMetadataBlockBytes, kMaxMetadataBlockBytes, false, false};
  return {};
}

// Used for the report text only; a damaged end is not counted.
size_t CountResources(const std::vector<uint8_t>& stream) {
  std::vector<PhotoshopResource> resources;
  ReadPhotoshopResources(stream.data(), stream.size(), resources);
  return resources.size();
}

}  // namespace

bool FormatHoldsMetadata(uint32_t imageType) {
  return imageType == kFormatJpeg || imageType == kFormatPng || imageType == kFormatTiff ||
         ContainerMetadataTravelsWithImage(imageType);
}

bool ContainerMetadataTravelsWithImage(uint32_t imageType) {
  return imageType == kFormatWebp || imageType == kFormatHeif || imageType == kFormatAvif ||
         imageType == kFormatJxl;
}

MetadataBlocks PrepareMetadataBlocks(const PhotoMetadata& metadata, const MetadataUpdate& update,
                                     uint32_t outputType, MetadataReport& report) {
  // Starts from the reader's findings, so they stay in the report even when the output holds no
  // metadata.
  report = metadata.found;
  MetadataBlocks blocks;
  if (!FormatHoldsMetadata(outputType) || metadata.Empty()) return blocks;
  const OutputRoom room = RoomIn(outputType);
  // A failure costs this block alone: it is reported as dropped and the remaining kinds are still
  // prepared.
  if (!metadata.exif.empty() && !WithExiv2([&] {
        blocks.exif =
            PrepareExifBlock({&metadata.exif, metadata.exifAsStored}, update, room.exif, report);
        return true;
      }))
    report.Add("EXIF", MetadataFate::Dropped, "exiv2 cannot read it");
  if (!metadata.xmp.empty() && !WithExiv2([&] {
        blocks.xmp = PrepareXmpPacket(metadata.xmp, update, room.xmp, report);
        return true;
      }))
    report.Add("XMP", MetadataFate::Dropped, "exiv2 cannot read it");

  // Must follow the XMP step, because the extension is kept only if the main packet survived in
  // blocks.xmp.
  if (!metadata.xmpExtension.empty()) {
    if (room.jpegOnlyBlocks && !blocks.xmp.empty()) {
      blocks.xmpExtensionGuid = metadata.xmpExtensionGuid;
      blocks.xmpExtension = metadata.xmpExtension;
      report.Add("Extended XMP", MetadataFate::Carried);
    } else {
      report.Add("Extended XMP", MetadataFate::Dropped,
                 blocks.xmp.empty() ? "its main packet is dropped" : "only JPEG holds it");
    }
  }
  if (!metadata.iptc.empty() && !room.iptc) {
    report.Add("IPTC", MetadataFate::Dropped, "only JPEG, PNG and TIFF hold it");
  } else if (!metadata.iptc.empty()) {
    // Whole datasets only, whoever read them.
    std::vector<IptcDataset> datasets;
    // A damaged end does not discard the whole datasets before it, so one source can be reported
    // as both dropped and carried.
    if (!ReadIptcDatasets(metadata.iptc.data(), metadata.iptc.size(), datasets))
      report.Add("IPTC", MetadataFate::Dropped, "its damaged end");
    if (!datasets.empty()) {
      // Datasets lie back to back from offset 0, so one prefix holds them all: a last one at 40
      // with 12 bytes means copying 52.
      const auto end = static_cast<std::ptrdiff_t>(datasets.back().at + datasets.back().bytes);
      blocks.iptc.assign(metadata.iptc.begin(), metadata.iptc.begin() + end);
      std::string detail =
          std::to_string(datasets.size()) + (datasets.size() == 1 ? " dataset" : " datasets");
      if (!metadata.iptcFrom.empty()) detail += " from " + metadata.iptcFrom;
      report.Add("IPTC", MetadataFate::Carried, detail);
    }
  }
  if (!metadata.photoshop.empty()) {
    // Copied without IPTC, which stays in blocks.iptc until JpegMetadataSegments joins the two.
    if (room.jpegOnlyBlocks) {
      blocks.photoshop = metadata.photoshop;
      report.Add("Photoshop resources", MetadataFate::Carried,
                 std::to_string(CountResources(metadata.photoshop)));
    } else {
      report.Add("Photoshop resources", MetadataFate::Dropped, "only JPEG holds them");
    }
  }
  return blocks;
}
