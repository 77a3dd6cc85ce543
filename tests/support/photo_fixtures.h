#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "image/cx_image.h"
#include "metadata/metadata.h"

namespace Exiv2 {
class Image;
}

// Test photos with metadata written by exiv2, and a reader that tells what a
// file carries.

// The file (JPEG, PNG or TIFF) with its metadata read, changed by `edit` and
// written back by exiv2, all in memory; empty on failure, with exiv2's
// reason in *why.
std::vector<uint8_t> EditedByExiv2(const std::vector<uint8_t>& file,
                                   const std::function<void(Exiv2::Image&)>& edit,
                                   std::string* why = nullptr);

// What to write into a fixture; empty or zero fields are not written.
struct FixtureTags {
  int orientation = 0;     // Exif.Image.Orientation (and Xmp.tiff.Orientation with xmp)
  bool camera = false;     // make, model, dates, exposure, GPS, pixel dimensions
  bool thumbnail = false;  // an EXIF JPEG thumbnail
  std::vector<std::string> keywords = {};  // Iptc.Application2.Keywords
  bool xmp = false;                        // creator, subject, rating
};

// The camera values a fixture with camera tags holds.
inline constexpr const char* kMake = "Quorvane Optics";
inline constexpr const char* kModel = "QX-100";
inline constexpr const char* kTakenAt = "2023:05:06 07:08:09";
inline constexpr const char* kCreator = "林伟";
inline constexpr const char* kRating = "4";

// The pixels a camera stores for the upright picture under an orientation
// tag (1..8), by the tag's definition.
CxImage StoredFor(const CxImage& upright, int orientation);

// The file decoded, turned upright or not.
CxImage DecodeBytes(const std::vector<uint8_t>& file, bool autoOrient = true);

// Adds the tags to an encoded JPEG, PNG or TIFF in memory.
std::vector<uint8_t> WithTags(const std::vector<uint8_t>& encoded, const FixtureTags& tags);

// The image encoded in the format, with the tags.
std::vector<uint8_t> TaggedFile(const CxImage& image, uint32_t type, const FixtureTags& tags);

// The JPEG with the first directory of its EXIF block pointed far beyond
// the block's end, as a damaged camera file may have it.
std::vector<uint8_t> WithDamagedExif(std::vector<uint8_t> jpeg);

// The metadata read from a file's bytes.
PhotoMetadata ReadMetadataOf(const std::vector<uint8_t>& file);

// The image encoded in the format with the blocks made from metadata for
// it, as a conversion writes them; *report gets what became of each part.
std::vector<uint8_t> EncodeWithMetadata(CxImage image, uint32_t type, const PhotoMetadata& metadata,
                                        const MetadataUpdate& update,
                                        MetadataReport* report = nullptr);

// True when the report holds a note on the part with the fate.
bool HasNote(const MetadataReport& report, const std::string& part, MetadataFate fate);

// Everything exiv2 reads from a file, as text.
struct FoundTags {
  bool readable = false;
  std::map<std::string, std::string> exif;
  std::vector<std::string> keywords;
  std::map<std::string, std::string> xmp;
  std::string xmpPacket;  // as stored, also when exiv2 cannot parse it
  size_t thumbnailBytes = 0;

  std::string Exif(const std::string& key) const;
  std::string Xmp(const std::string& key) const;
};
FoundTags ReadTags(const std::vector<uint8_t>& file);
