#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "image/cx_image.h"

// Test photos with metadata written by exiv2 and colour profiles made by
// lcms2, and a reader that tells what a file carries.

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

// Profiles made by lcms2: the standard sRGB, and one with sRGB's primaries
// and white but linear tone curves (gamma 1), which changes the shown colour
// of every mid tone.
std::vector<uint8_t> SrgbProfile();
std::vector<uint8_t> LinearRgbProfile();
// A grey profile with a linear tone curve, and a Lab profile (neither RGB).
std::vector<uint8_t> LinearGreyProfile();
std::vector<uint8_t> LabProfile();

// Everything exiv2 reads from a file, as text.
struct FoundTags {
  bool readable = false;
  std::map<std::string, std::string> exif;
  std::vector<std::string> keywords;
  std::map<std::string, std::string> xmp;
  size_t thumbnailBytes = 0;

  std::string Exif(const std::string& key) const;
  std::string Xmp(const std::string& key) const;
};
FoundTags ReadTags(const std::vector<uint8_t>& file);
