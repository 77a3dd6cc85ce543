/*
 * Writes metadata into encoded photos through exiv2 and reads it back, so that tests can compare
 * it with what the program's own metadata code reads and writes. TaggedFile encodes an image and
 * passes it to WithTags, which fills in the chosen tags inside EditedByExiv2; ReadTags goes the
 * other way and flattens a file's tags to text. Exceptions from exiv2 stop in EditedByExiv2 and
 * ReadTags, which report them by an empty vector or an unset flag. Several other helpers record a
 * test failure and still return, so a test runs on with whatever they produced.
 */
#include "photo_fixtures.h"

#include <algorithm>
#include <memory>

#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

#include "test_images.h"

namespace {

// Throws when exiv2 does not recognise the data, so callers wrap it in a try block. exiv2 may read
// straight from the caller's bytes, so file must outlive the image. Reading the metadata first
// lets a later write keep the tags that were not edited.
Exiv2::Image::AutoPtr OpenInMemory(const std::vector<uint8_t>& file) {
  Exiv2::Image::AutoPtr image =
      Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
  image->readMetadata();
  return image;
}

// The bytes exiv2 holds for the image, with what it wrote.
std::vector<uint8_t> WrittenBytes(Exiv2::Image& image) {
  Exiv2::BasicIo& io = image.io();
  // exiv2 returns 0 for success, and opening also puts the read position at the start. An empty
  // result tells EditedByExiv2 that reading back failed.
  if (io.open() != 0) return {};
  const Exiv2::DataBuf data = io.read(static_cast<long>(io.size()));
  io.close();
  return {data.pData_, data.pData_ + data.size_};
}

void AddCamera(Exiv2::ExifData& exif) {
  exif["Exif.Image.Make"] = kMake;
  exif["Exif.Image.Model"] = kModel;
  exif["Exif.Photo.DateTimeOriginal"] = kTakenAt;
  exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(1, 250);
  exif["Exif.Photo.FNumber"] = Exiv2::Rational(28, 10);
  // The cast picks the type of the stored tag: uint16_t makes a SHORT, and uint32_t below makes a
  // LONG.
  exif["Exif.Photo.ISOSpeedRatings"] = static_cast<uint16_t>(200);
  exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
  Exiv2::URationalValue latitude;
  // Degrees, minutes and seconds as three fractions, here 31 degrees 14 minutes north.
  latitude.read("31/1 14/1 0/1");
  exif["Exif.GPSInfo.GPSLatitude"].setValue(&latitude);
  // Stale on purpose: a conversion must write the output's size.
  exif["Exif.Photo.PixelXDimension"] = static_cast<uint32_t>(9999);
  exif["Exif.Photo.PixelYDimension"] = static_cast<uint32_t>(9999);
}

// exiv2 knows dc:creator as an ordered list and dc:subject as a bag.
void AddXmp(Exiv2::XmpData& xmp) {
  xmp["Xmp.dc.creator"] = kCreator;
  xmp["Xmp.dc.subject"] = "harbour";
  xmp["Xmp.xmp.Rating"] = kRating;
  xmp["Xmp.exif.PixelXDimension"] = "9999";
}

// Where the stored pixel (sx, sy) is shown, by the orientation tag's
// definition (EXIF 2.32, Orientation): which side stored row 0 and stored
// column 0 are shown on. w and h are the upright size.
std::pair<uint32_t, uint32_t> ShownAt(int orientation, uint32_t sx, uint32_t sy, uint32_t w,
                                      uint32_t h) {
  // For example, with orientation 6 and an upright size of 3 x 2, the stored picture is 2 x 3:
  // stored (0, 0) is shown at (2, 0), the top right, and stored (1, 2) at (0, 1), the bottom left.
  switch (orientation) {
    case 2: return {w - 1 - sx, sy};          // row 0 top, column 0 right
    case 3: return {w - 1 - sx, h - 1 - sy};  // row 0 bottom, column 0 right
    case 4: return {sx, h - 1 - sy};          // row 0 bottom, column 0 left
    case 5: return {sy, sx};                  // row 0 left, column 0 top
    case 6: return {w - 1 - sy, sx};          // row 0 right, column 0 top
    case 7: return {w - 1 - sy, h - 1 - sx};  // row 0 right, column 0 bottom
    case 8: return {sy, h - 1 - sx};          // row 0 left, column 0 bottom
    default: return {sx, sy};
  }
}

}  // namespace

// Walks the stored pixels and fetches each from the place where it is shown, so none is left
// unset. Orientations 5 to 8 turn by a quarter, so a 40 x 30 picture is stored as 30 x 40.
CxImage StoredFor(const CxImage& upright, int orientation) {
  const uint32_t w = upright.GetWidth(), h = upright.GetHeight();
  const bool quarter = orientation >= 5;
  CxImage stored;
  EXPECT_TRUE(stored.Create(quarter ? h : w, quarter ? w : h, 24));
  for (uint32_t sy = 0; sy < stored.GetHeight(); ++sy)
    for (uint32_t sx = 0; sx < stored.GetWidth(); ++sx) {
      const auto [x, y] = ShownAt(orientation, sx, sy, w, h);
      stored.SetPixelColor(sx, sy, upright.GetPixelColor(x, y));
    }
  return stored;
}

CxImage DecodeBytes(const std::vector<uint8_t>& file, bool autoOrient) {
  CxImage image;
  // Set before decoding, because the choice has to be known when the pixels are read.
  image.SetAutoOrient(autoOrient);
  EXPECT_TRUE(image.Decode(file.data(), file.size(), 0)) << image.GetLastError();
  return image;
}

// The caller's bytes stay as they are; the result is a new vector. An exception thrown by edit is
// handled like one from exiv2, and why may be null when the reason does not matter.
std::vector<uint8_t> EditedByExiv2(const std::vector<uint8_t>& file,
                                   const std::function<void(Exiv2::Image&)>& edit,
                                   std::string* why) {
  try {
    Exiv2::Image::AutoPtr image = OpenInMemory(file);
    edit(*image);
    image->writeMetadata();
    std::vector<uint8_t> bytes = WrittenBytes(*image);
    if (bytes.empty() && why) *why = "cannot read back what exiv2 wrote";
    return bytes;
  } catch (const std::exception& e) {
    if (why) *why = e.what();
    return {};
  }
}

std::vector<uint8_t> WithTags(const std::vector<uint8_t>& encoded, const FixtureTags& tags) {
  std::string why;
  std::vector<uint8_t> tagged = EditedByExiv2(
      encoded,
      [&](Exiv2::Image& image) {
        Exiv2::ExifData& exif = image.exifData();
        if (tags.orientation)
          exif["Exif.Image.Orientation"] = static_cast<uint16_t>(tags.orientation);
        if (tags.camera) AddCamera(exif);
        if (tags.thumbnail) {
          // A small picture of its own, encoded as JPEG whatever the format of the main file,
          // because EXIF stores the thumbnail as a JPEG stream.
          const std::vector<uint8_t> small = EncodeToBytes(MakePlasma(32, 24, 9), kFormatJpeg);
          Exiv2::ExifThumb(exif).setJpegThumbnail(small.data(), static_cast<long>(small.size()));
        }
        for (const std::string& word : tags.keywords) {
          Exiv2::StringValue value(word);
          // Keywords repeat under one key, so each is added as a new entry; assigning by key would
          // replace the one before.
          image.iptcData().add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &value);
        }
        if (tags.xmp) {
          AddXmp(image.xmpData());
          // Written only when both XMP and an orientation are asked for, so that the two blocks
          // agree.
          if (tags.orientation)
            image.xmpData()["Xmp.tiff.Orientation"] = std::to_string(tags.orientation);
        }
      },
      &why);
  if (tagged.empty()) ADD_FAILURE() << "exiv2 cannot tag the fixture: " << why;
  return tagged;
}

std::vector<uint8_t> TaggedFile(const CxImage& image, uint32_t type, const FixtureTags& tags) {
  const std::vector<uint8_t> encoded = EncodeToBytes(image, type);
  EXPECT_FALSE(encoded.empty());
  return WithTags(encoded, tags);
}

std::vector<uint8_t> WithDamagedExif(std::vector<uint8_t> jpeg) {
  // The length is given because the identifier ends in two NULs, at which a plain C string would
  // stop.
  static const std::string kExifId("Exif\0\0", 6);
  const auto at = std::search(jpeg.begin(), jpeg.end(), kExifId.begin(), kExifId.end());
  EXPECT_TRUE(at != jpeg.end() && jpeg.end() - at > 14) << "no EXIF block";
  // The TIFF header starts 6 bytes after the match, and the offset of its first directory 4 bytes
  // later, hence 10 to 13. Four equal bytes read as 0x7F7F7F7F in either byte order, so the
  // header's byte order need not be checked.
  if (at != jpeg.end() && jpeg.end() - at > 14) std::fill(at + 10, at + 14, uint8_t{0x7F});
  return jpeg;
}

// A missing tag and a tag with empty text both give an empty string; look in the map itself to
// tell them apart.
std::string FoundTags::Exif(const std::string& key) const {
  const auto it = exif.find(key);
  return it == exif.end() ? std::string() : it->second;
}

std::string FoundTags::Xmp(const std::string& key) const {
  const auto it = xmp.find(key);
  return it == xmp.end() ? std::string() : it->second;
}

PhotoMetadata ReadMetadataOf(const std::vector<uint8_t>& file) {
  PhotoMetadata metadata;
  EXPECT_TRUE(ReadPhotoMetadata(file.data(), file.size(), metadata));
  return metadata;
}

// The image is taken by value, so the blocks attached here do not reach the caller's copy. The
// same type goes to the preparation and the encoder, because the blocks are made for one format.
std::vector<uint8_t> EncodeWithMetadata(CxImage image, uint32_t type, const PhotoMetadata& metadata,
                                        const MetadataUpdate& update, MetadataReport* report) {
  // Collected locally since the preparation needs a report to fill even when the caller passes
  // none.
  MetadataReport notes;
  MetadataBlocks blocks = PrepareMetadataBlocks(metadata, update, type, notes);
  image.SetMetadataToWrite(std::make_shared<const MetadataBlocks>(std::move(blocks)));
  if (report) *report = notes;
  return EncodeToBytes(image, type);
}

bool HasNote(const MetadataReport& report, const std::string& part, MetadataFate fate) {
  // Part and fate must match within one note; an empty report gives false.
  return std::any_of(report.notes.begin(), report.notes.end(), [&](const MetadataNote& note) {
    return note.part == part && note.fate == fate;
  });
}

FoundTags ReadTags(const std::vector<uint8_t>& file) {
  FoundTags found;
  try {
    Exiv2::Image::AutoPtr image = OpenInMemory(file);
    // A key that occurs more than once keeps its last value here, while keywords go into a list so
    // that none is lost.
    for (const Exiv2::Exifdatum& d : image->exifData()) found.exif[d.key()] = d.toString();
    for (const Exiv2::Iptcdatum& d : image->iptcData())
      if (d.key() == "Iptc.Application2.Keywords") found.keywords.push_back(d.toString());
    for (const Exiv2::Xmpdatum& d : image->xmpData()) found.xmp[d.key()] = d.toString();
    found.xmpPacket = image->xmpPacket();
    found.thumbnailBytes = static_cast<size_t>(Exiv2::ExifThumbC(image->exifData()).copy().size_);
    // Set last, so it is true only if all of the above was read. After an exception the maps may
    // still hold what was found before it.
    found.readable = true;
  } catch (const std::exception&) {
  }
  return found;
}
