// Writes the seed corpora of the fuzz targets: seeds/<target>/<name>.bin,
// each a selector byte (see fuzz_input.h) and a valid file. The samples
// written by other programs come first, then images of our own encoders;
// the detect target gets them all. The metadata target gets the JPEG, PNG
// and TIFF samples with and without tags written by exiv2, the profile
// target profiles made by lcms2, the gifblocks target the GIF files and the
// jpegentropy target the JPEG files as samples (without a selector byte).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <exiv2/exiv2.hpp>

#include "image/cx_image.h"
#include "metadata_parts.h"
#include "photo_fixtures.h"
#include "profile_fixtures.h"
#include "sample_files.h"
#include "temp_dir.h"
#include "test_images.h"

namespace fs = std::filesystem;

namespace {

const char* TargetName(uint32_t type) {
  switch (type) {
    case kFormatBmp: return "bmp";
    case kFormatGif: return "gif";
    case kFormatJpeg: return "jpeg";
    case kFormatPng: return "png";
    case kFormatTiff: return "tiff";
    case kFormatPcx: return "pcx";
    case kFormatWebp: return "webp";
    case kFormatHeif: return "heif";
    case kFormatAvif: return "avif";
    case kFormatJxl: return "jxl";
    default: return "detect";
  }
}

bool WriteSeed(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& seed) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  return WriteFileBytes((dir / (name + ".bin")).string(), seed);
}

bool WriteSeed(const fs::path& dir, const std::string& name, uint8_t selector,
               const std::vector<uint8_t>& file) {
  std::vector<uint8_t> seed{selector};
  seed.insert(seed.end(), file.begin(), file.end());
  return WriteSeed(dir, name, seed);
}

// JPEG files with metadata as cameras and other programs lay it out beyond
// what exiv2 writes: a maker note whose offsets point into the EXIF block,
// an XMP packet the toolkit refuses, IPTC over two APP13 segments and in a
// trailer, Extended XMP.
std::vector<std::pair<std::string, std::vector<uint8_t>>> HandmadeMetadata() {
  const Bytes jpeg = EncodeToBytes(MakePlasma(24, 16, 5), kFormatJpeg);
  auto exif = [](const Bytes& block) {
    Bytes payload(kExifSegmentId.begin(), kExifSegmentId.end());
    payload.insert(payload.end(), block.begin(), block.end());
    return payload;
  };
  auto id = [](const std::string& prefix, const Bytes& rest) {
    Bytes payload(prefix.begin(), prefix.end());
    payload.insert(payload.end(), rest.begin(), rest.end());
    return payload;
  };
  const Bytes keywords = IptcDataset(2, 25, "one"), time = IptcDataset(2, 60, "095434");
  Bytes twoApp13 = WithJpegSegments(
      jpeg, {{kApp13Marker, id(kPhotoshopSegmentId, ImageResource(0x0404, keywords))},
             {kApp13Marker, id(kPhotoshopSegmentId, ImageResource(0x0404, time))}});
  // A FotoStation record of IPTC at the end.
  twoApp13.insert(twoApp13.end(), keywords.begin(), keywords.end());
  twoApp13.insert(twoApp13.end(), {0, 1, 0, 0, 0, static_cast<uint8_t>(keywords.size() + 10), 0xA1,
                                   0xB2, 0xC3, 0xD4});
  const std::string extension =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/></x:xmpmeta>";
  const std::string guid(32, 'A');
  std::vector<std::pair<uint8_t, Bytes>> extended = {
      {kApp1Marker,
       id(kXmpSegmentId, Bytes(kDuplicatePropertyXmp.begin(), kDuplicatePropertyXmp.end()))}};
  for (const Bytes& part : XmpExtensionSegments(guid, extension, 40))
    extended.emplace_back(kApp1Marker, part);
  return {{"makernote",
           WithJpegSegments(jpeg, {{kApp1Marker, exif(MakeMakerNoteExif({.orientation = 6}))}})},
          {"makernote-damaged",
           WithJpegSegments(jpeg, {{kApp1Marker, exif(MakeMakerNoteExif({.damaged = true}))}})},
          {"raw-xmp-extended", WithJpegSegments(jpeg, extended)},
          {"two-app13-trailer", twoApp13}};
}

// The file with EXIF (orientation, camera, GPS), IPTC and XMP added by
// exiv2; empty when exiv2 cannot write into it.
std::vector<uint8_t> Tagged(const std::vector<uint8_t>& file) {
  return EditedByExiv2(file, [](Exiv2::Image& image) {
    Exiv2::ExifData& exif = image.exifData();
    exif["Exif.Image.Orientation"] = static_cast<uint16_t>(6);
    exif["Exif.Image.Make"] = "Quorvane";
    exif["Exif.Photo.DateTimeOriginal"] = "2024:01:02 03:04:05";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    image.iptcData()["Iptc.Application2.Keywords"] = "seed";
    image.xmpData()["Xmp.dc.creator"] = "seed";
  });
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path out = argc > 1 ? argv[1] : "seeds";
  std::vector<SampleFile> seeds = MakeSampleFiles();
  const CxImage images[] = {MakePlasma(24, 16, 3), MakePaletteImage(17, 9, 8, 4, 8),
                            MakePaletteImage(13, 7, 4, 5), MakePaletteImage(9, 5, 1, 6),
                            MakeGreyImage(16, 16, 7)};
  int n = 0;
  for (uint32_t type : {kFormatBmp, kFormatGif, kFormatJpeg, kFormatPng, kFormatTiff, kFormatPcx})
    for (const CxImage& image : images) {
      const std::vector<uint8_t> bytes = EncodeToBytes(image, type);
      if (!bytes.empty())
        seeds.push_back(
            {"ours-" + std::to_string(n++), type, image.GetWidth(), image.GetHeight(), bytes});
    }
  bool ok = true;
  for (const SampleFile& s : seeds) {
    const std::string name = s.name.substr(0, s.name.find('.'));
    ok = WriteSeed(out / TargetName(s.type), name, 0, s.bytes) && ok;
    ok = WriteSeed(out / "detect", name, 0, s.bytes) && ok;
    // Select a later frame of an animation too.
    if (s.type == kFormatGif) {
      ok = WriteSeed(out / "gif", name + "-frame1", 1, s.bytes) && ok;
      ok = WriteSeed(out / "gifblocks", name, s.bytes) && ok;
    }
    if (s.type == kFormatJpeg) ok = WriteSeed(out / "jpegentropy", name, s.bytes) && ok;
  }
  Exiv2::XmpParser::initialize();
  for (const SampleFile& s : MakeSampleFiles()) {
    if (s.type != kFormatJpeg && s.type != kFormatPng && s.type != kFormatTiff) continue;
    const std::string name = s.name.substr(0, s.name.find('.'));
    const auto selector = static_cast<uint8_t>(s.type == kFormatJpeg  ? 1
                                               : s.type == kFormatPng ? 2
                                                                      : 0);
    ok = WriteSeed(out / "metadata", name, selector, s.bytes) && ok;
    const std::vector<uint8_t> tagged = Tagged(s.bytes);
    if (!tagged.empty()) ok = WriteSeed(out / "metadata", name + "-tagged", selector, tagged) && ok;
  }
  for (const auto& [name, bytes] : HandmadeMetadata())
    for (uint8_t selector = 0; selector < 3; ++selector)
      ok =
          WriteSeed(out / "metadata", name + "-" + std::to_string(selector), selector, bytes) && ok;
  Exiv2::XmpParser::terminate();
  int profile = 0;
  for (const std::vector<uint8_t>& bytes :
       {SrgbProfile(), LinearRgbProfileOnD50(), LinearGreyProfile(), LabProfile()}) {
    if (!bytes.empty())
      ok = WriteSeed(out / "profile", "lcms-" + std::to_string(profile++), bytes) && ok;
  }
  std::printf("seeds written to %s\n", out.string().c_str());
  return ok ? 0 : 1;
}
