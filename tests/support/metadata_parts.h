#pragma once

// Metadata blocks made field by field, as cameras and other programs lay
// them out, and read back from encoded files without exiv2, so that a test
// sees the bytes as they are.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "byte_fields.h"

// --- JPEG segments -------------------------------------------------------------

// The JPEG with marker segments (marker, payload) put right after its start
// of image.
Bytes WithJpegSegments(const Bytes& jpeg, const std::vector<std::pair<uint8_t, Bytes>>& segments);
// The payloads of the segments before the first scan that have the marker
// and start with id, each without the id.
std::vector<Bytes> JpegPayloads(const Bytes& jpeg, uint8_t marker, const std::string& id);

inline constexpr uint8_t kApp1Marker = 0xE1;
inline constexpr uint8_t kApp13Marker = 0xED;
inline const std::string kExifSegmentId("Exif\0\0", 6);
inline const std::string kXmpSegmentId("http://ns.adobe.com/xap/1.0/\0", 29);
inline const std::string kXmpExtensionSegmentId("http://ns.adobe.com/xmp/extension/\0", 35);
inline const std::string kPhotoshopSegmentId("Photoshop 3.0\0", 14);

// --- IPTC and Photoshop's resources -------------------------------------------

Bytes IptcDataset(uint8_t record, uint8_t dataset, const std::string& data);
// An image resource block with an empty name.
Bytes ImageResource(uint16_t id, const Bytes& data);
// The data of every resource with the id in a resource stream.
std::vector<Bytes> ResourceData(const Bytes& stream, uint16_t id);
// The resource ids of a stream, in order.
std::vector<uint16_t> ResourceIds(const Bytes& stream);

// --- EXIF with a maker note ----------------------------------------------------

// A little-endian EXIF block whose maker note, of a make exiv2 does not
// know, is a directory of its own whose offsets count from the TIFF header
// (as Sanyo's, Ricoh's and JVC's do): its values read right only while it
// stays at the offset it was written for. IFD0 holds the make and the
// orientation, the EXIF directory the maker note and the pixel size, IFD1
// a JPEG thumbnail at the end of the block.
struct MakerNoteExif {
  uint16_t orientation = 1;
  uint16_t width = 9999;
  uint16_t height = 9999;
  // Points the maker note's first value past the end of the block.
  bool damaged = false;
};
Bytes MakeMakerNoteExif(const MakerNoteExif& layout);

// What the maker note holds, read through its own offsets; empty fields
// where they point outside the block or it is missing.
struct MakerNoteValues {
  std::vector<uint32_t> mode;  // tag 1, three LONG values
  std::string firmware;        // tag 2, ASCII
  bool operator==(const MakerNoteValues& o) const {
    return mode == o.mode && firmware == o.firmware;
  }
};
inline const MakerNoteValues kMakerNoteValues = {{7, 42, 1999}, "1.04"};
MakerNoteValues ReadMakerNoteValues(const Bytes& tiff);

// The little-endian TIFF structure's first directory entry with the tag: its
// type, count and value (or value offset) field; false when missing.
bool FindTiffEntry(const Bytes& tiff, uint16_t tag, uint16_t& type, uint32_t& count,
                   uint32_t& value, bool exifDirectory = false);

// --- XMP ----------------------------------------------------------------------

// A packet exiv2's XMP toolkit refuses (error 203, a duplicate property)
// though it is well-formed XML, with an orientation of 6 and a pixel size of
// 9999 x 9999 as attributes and elements, and padding.
extern const std::string kDuplicatePropertyXmp;

// The APP1 segments of an Extended XMP: the extension split into parts of
// at most partBytes, each behind the namespace, the GUID, the full length
// and its offset.
std::vector<Bytes> XmpExtensionSegments(const std::string& guid, const std::string& extension,
                                        size_t partBytes);

// --- PNG -----------------------------------------------------------------------

// The text of the first tEXt, zTXt or iTXt chunk with the keyword; empty
// when there is none.
std::string PngText(const Bytes& png, const std::string& keyword);
// The bytes of a "Raw profile type <name>" text chunk; empty when none.
Bytes PngRawProfile(const Bytes& png, const std::string& name);
// The data of the first chunk of the type; empty when none.
Bytes PngChunkData(const Bytes& png, const char* type);
