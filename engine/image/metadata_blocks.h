#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Photo metadata as the blocks a file holds beside its pixels, each in the
// form the formats store it, so that an encoder writes them as they are:
//
//   block        JPEG                       PNG                        TIFF
//   exif         APP1 "Exif\0\0" + block    eXIf chunk                 the block's IFDs merged
//                                                                      into the first directory
//   xmp          APP1 XMP namespace         iTXt "XML:com.adobe.xmp"   tag 700
//   xmpExtension APP1 extension segments    -                          -
//   iptc         APP13 resource 0x0404      zTXt "Raw profile type     tag 33723
//                                           iptc"
//   photoshop    APP13, beside the IPTC     -                          -
//
// The colour profile is not among them: it travels with the image
// (CxImage::GetIccProfile), whatever the metadata.
struct MetadataBlocks {
  // A TIFF structure (header, IFD0 and the directories it points to), with
  // offsets counted from its header. A maker note inside keeps working only
  // where the block is written whole, at the start of its container.
  std::vector<uint8_t> exif;
  std::string xmp;  // the main XMP packet
  // Extended XMP (XMP part 3, 1.1.3.1): the extension's bytes and the
  // 32-character GUID, the MD5 digest of those bytes, that the main packet
  // names as xmpNote:HasExtendedXMP.
  std::string xmpExtensionGuid;
  std::string xmpExtension;
  std::vector<uint8_t> iptc;  // IPTC-IIM datasets
  // Photoshop image resources (8BIM blocks) other than IPTC and thumbnails.
  std::vector<uint8_t> photoshop;

  bool Empty() const {
    return exif.empty() && xmp.empty() && xmpExtension.empty() && iptc.empty() && photoshop.empty();
  }
};
