/*
 * Makes tagged test photos and colour profiles in memory, and reads tags back for checking.
 * WithTags opens encoded bytes with exiv2, fills the EXIF, IPTC and XMP sets that are asked for,
 * writes them and copies the whole file out again; TaggedFile encodes an image first and passes it
 * on. exiv2 reports errors by exception: the writing side turns them into a test failure and an
 * empty result, the reading side into an unset readable flag. Profiles are built with lcms2 and
 * serialised by one shared helper.
 */
#include "photo_fixtures.h"

#include <exiv2/exiv2.hpp>
#include <lcms2.h>

#include <gtest/gtest.h>

#include "test_images.h"

namespace {

// The metadata is read at once, so that a later write keeps the tags already there. Both callers
// keep the buffer alive as long as the image.
Exiv2::Image::AutoPtr OpenInMemory(const std::vector<uint8_t>& file) {
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
  image->readMetadata();
  return image;
}

// Called after writeMetadata, when the image's io holds the rewritten file. The bytes are copied
// because the DataBuf frees its own on return.
std::vector<uint8_t> Bytes(Exiv2::Image& image) {
  Exiv2::BasicIo& io = image.io();
  io.open();
  const Exiv2::DataBuf data = io.read(static_cast<long>(io.size()));
  io.close();
  return {data.pData_, data.pData_ + data.size_};
}

// The C++ type of a number sets its EXIF type: uint16_t becomes a SHORT, a Rational a fraction, so
// 28/10 is f/2.8. The latitude is three fractions: 31 degrees, 14 minutes, 0 seconds.
void AddCamera(Exiv2::ExifData& exif) {
  exif["Exif.Image.Make"] = kMake;
  exif["Exif.Image.Model"] = kModel;
  exif["Exif.Photo.DateTimeOriginal"] = kTakenAt;
  exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(1, 250);
  exif["Exif.Photo.FNumber"] = Exiv2::Rational(28, 10);
  exif["Exif.Photo.ISOSpeedRatings"] = static_cast<uint16_t>(200);
  exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
  Exiv2::URationalValue latitude;
  latitude.read("31/1 14/1 0/1");
  exif["Exif.GPSInfo.GPSLatitude"].setValue(&latitude);
  // Stale on purpose: a conversion must write the output's size.
  exif["Exif.Photo.PixelXDimension"] = static_cast<uint32_t>(9999);
  exif["Exif.Photo.PixelYDimension"] = static_cast<uint32_t>(9999);
}

// The creator is marked as an ordered array and the subject as an unordered one, the forms XMP
// defines for them. The width is as stale as the one in AddCamera.
void AddXmp(Exiv2::XmpData& xmp) {
  Exiv2::XmpTextValue creator;
  creator.read(kCreator);
  creator.setXmpArrayType(Exiv2::XmpValue::xaSeq);
  xmp.add(Exiv2::XmpKey("Xmp.dc.creator"), &creator);
  Exiv2::XmpTextValue subject;
  subject.read("harbour");
  subject.setXmpArrayType(Exiv2::XmpValue::xaBag);
  xmp.add(Exiv2::XmpKey("Xmp.dc.subject"), &subject);
  xmp["Xmp.xmp.Rating"] = kRating;
  xmp["Xmp.exif.PixelXDimension"] = "9999";
}

// Takes over the profile and closes it on every path. The first save, without a buffer, only asks
// for the size; the second fills the bytes. A null profile or a failed save gives an empty vector.
std::vector<uint8_t> SavedProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  std::vector<uint8_t> bytes;
  if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
    bytes.resize(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
  }
  if (profile) cmsCloseProfile(profile);
  return bytes;
}

}  // namespace

std::vector<uint8_t> WithTags(const std::vector<uint8_t>& encoded, const FixtureTags& tags) {
  try {
    Exiv2::Image::AutoPtr image = OpenInMemory(encoded);
    Exiv2::ExifData& exif = image->exifData();
    if (tags.orientation) exif["Exif.Image.Orientation"] = static_cast<uint16_t>(tags.orientation);
    if (tags.camera) AddCamera(exif);
    if (tags.thumbnail) {
      const std::vector<uint8_t> small = EncodeToBytes(MakePlasma(32, 24, 9), kFormatJpeg);
      Exiv2::ExifThumb(exif).setJpegThumbnail(small.data(), static_cast<long>(small.size()));
    }
    // Keywords is a repeatable IPTC field: add appends one entry per word, where assigning through
    // the key would replace the previous one.
    for (const std::string& word : tags.keywords) {
      Exiv2::StringValue value(word);
      image->iptcData().add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &value);
    }
    if (tags.xmp) {
      AddXmp(image->xmpData());
      if (tags.orientation) image->xmpData()["Xmp.tiff.Orientation"] = std::to_string(tags.orientation);
    }
    image->writeMetadata();
    return Bytes(*image);
  } catch (const std::exception& e) {
    // The failure is recorded without ending the test, so the caller goes on with an empty vector.
    ADD_FAILURE() << "exiv2 cannot tag the fixture: " << e.what();
    return {};
  }
}

std::vector<uint8_t> TaggedFile(const CxImage& image, uint32_t type, const FixtureTags& tags) {
  const std::vector<uint8_t> encoded = EncodeToBytes(image, type);
  // Does not stop either: empty bytes still go on to WithTags.
  EXPECT_FALSE(encoded.empty());
  return WithTags(encoded, tags);
}

std::vector<uint8_t> SrgbProfile() { return SavedProfile(cmsCreate_sRGBProfile()); }

std::vector<uint8_t> LinearRgbProfile() {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  // All three channels share one curve, so it is freed once, after the profile has been made from
  // it.
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(linear);
  return SavedProfile(profile);
}

// A missing key and an empty value both give an empty string.
std::string FoundTags::Exif(const std::string& key) const {
  const auto it = exif.find(key);
  return it == exif.end() ? std::string() : it->second;
}

std::string FoundTags::Xmp(const std::string& key) const {
  const auto it = xmp.find(key);
  return it == xmp.end() ? std::string() : it->second;
}

// A key that occurs twice keeps its last value in the maps, while keywords keep their order and
// repeats. readable is set last, so after an exception the tags gathered so far may remain but
// readable stays false.
FoundTags ReadTags(const std::vector<uint8_t>& file) {
  FoundTags found;
  try {
    Exiv2::Image::AutoPtr image = OpenInMemory(file);
    for (const Exiv2::Exifdatum& d : image->exifData()) found.exif[d.key()] = d.toString();
    for (const Exiv2::Iptcdatum& d : image->iptcData())
      if (d.key() == "Iptc.Application2.Keywords") found.keywords.push_back(d.toString());
    for (const Exiv2::Xmpdatum& d : image->xmpData()) found.xmp[d.key()] = d.toString();
    found.thumbnailBytes = static_cast<size_t>(Exiv2::ExifThumbC(image->exifData()).copy().size_);
    found.readable = true;
  } catch (const std::exception&) {
  }
  return found;
}
