// Metadata carried exactly through a conversion that re-encodes the pixels:
// fixtures laid out as cameras and other programs write them (made field by
// field, or by exiv2), converted by PrepareFile, the outputs read back.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <string>
#include <vector>

#include "byte_order.h"
#include "conversion_options.h"
#include "file_conversion.h"
#include "file_parts.h"
#include "metadata_parts.h"
#include "photo_fixtures.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

Bytes Prefixed(const std::string& id, const Bytes& rest) {
  Bytes payload(id.begin(), id.end());
  payload.insert(payload.end(), rest.begin(), rest.end());
  return payload;
}

Bytes Prefixed(const std::string& id, const std::string& rest) {
  return Prefixed(id, Bytes(rest.begin(), rest.end()));
}

// The GUID of Extended XMP: the MD5 digest of the extension, in hex.
std::string Md5Hex(const std::string& text) {
  return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5)
      .toHex()
      .toUpper()
      .toStdString();
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A 48 x 32 JPEG with the segments.
Bytes JpegWith(const std::vector<std::pair<uint8_t, Bytes>>& segments) {
  return WithJpegSegments(EncodeToBytes(MakePlasma(48, 32, 11), kFormatJpeg), segments);
}

// The EXIF block of an output: a JPEG's APP1 payload, a PNG's eXIf chunk,
// a TIFF file itself.
Bytes ExifOf(const Bytes& file, uint32_t type) {
  if (type == kFormatJpeg) {
    const std::vector<Bytes> blocks = JpegPayloads(file, kApp1Marker, kExifSegmentId);
    return blocks.empty() ? Bytes() : blocks.front();
  }
  return type == kFormatPng ? PngChunkData(file, "eXIf") : file;
}

// The XMP packet of an output, as stored.
std::string XmpOf(const Bytes& file, uint32_t type) {
  if (type == kFormatJpeg) {
    const std::vector<Bytes> packets = JpegPayloads(file, kApp1Marker, kXmpSegmentId);
    return packets.empty() ? std::string() : std::string(packets[0].begin(), packets[0].end());
  }
  if (type == kFormatPng) return PngText(file, "XML:com.adobe.xmp");
  uint16_t tagType = 0;
  uint32_t count = 0, at = 0;
  if (!FindTiffEntry(file, 700, tagType, count, at)) return {};
  return std::string(file.begin() + at, file.begin() + at + count);
}

// The IPTC datasets of an output, as stored.
Bytes IptcOf(const Bytes& file, uint32_t type) {
  if (type == kFormatJpeg) {
    Bytes resources;
    for (const Bytes& p : JpegPayloads(file, kApp13Marker, kPhotoshopSegmentId))
      resources.insert(resources.end(), p.begin(), p.end());
    const std::vector<Bytes> iptc = ResourceData(resources, 0x0404);
    return iptc.empty() ? Bytes() : iptc.front();
  }
  if (type == kFormatPng) {
    const std::vector<Bytes> iptc = ResourceData(PngRawProfile(file, "iptc"), 0x0404);
    return iptc.empty() ? Bytes() : iptc.front();
  }
  uint16_t tagType = 0;
  uint32_t count = 0, at = 0;
  if (!FindTiffEntry(file, 33723, tagType, count, at)) return {};
  Bytes iptc(file.begin() + at, file.begin() + at + count * (tagType == 4 ? 4 : 1));
  while (!iptc.empty() && iptc.back() == 0) iptc.pop_back();  // padding to whole LONGs
  return iptc;
}

uint32_t TypeOf(const std::string& format) {
  return format == "JPG" ? kFormatJpeg : format == "PNG" ? kFormatPng : kFormatTiff;
}

class ExactRun : public ::testing::TestWithParam<const char*> {
 protected:
  // The source converted to the test's format, fitted within 24 x 24.
  Bytes Convert(const Bytes& source) {
    const std::string path = dir.File("source.jpg");
    EXPECT_TRUE(WriteFileBytes(path, source));
    options.szFormat = GetParam();
    options.SetResize(true);
    options.nResizeType = ResizeMode::FitWithin;
    options.nWidth = options.nHeight = 24;
    const PreparedFile file = PrepareFile(SourceFile(path), options, dir.Path());
    EXPECT_EQ(file.failure, FileFailure::None);
    report = file.metadata;
    Bytes bytes = ReadFileBytes(file.output.TempPath());
    const CxImage written = DecodeBytes(bytes);
    EXPECT_EQ(std::max(written.GetWidth(), written.GetHeight()), 24u) << "the pixels converted";
    return bytes;
  }
  uint32_t Type() const { return TypeOf(GetParam()); }

  TempDir dir;
  ConversionOptions options;
  MetadataReport report;
};

#define QV_ALL_FORMATS(suite) \
  INSTANTIATE_TEST_SUITE_P(Formats, suite, ::testing::Values("JPG", "PNG", "TIF"))

// ---- maker notes -----------------------------------------------------------------

// A maker note whose offsets count from the TIFF header reads right only
// where it was written: it must come out at the same place in the block.
using MakerNoteRun = ExactRun;

TEST_P(MakerNoteRun, AMakerNoteExiv2CannotParseKeepsItsValues) {
  const Bytes source = JpegWith(
      {{kApp1Marker, Prefixed(kExifSegmentId, MakeMakerNoteExif({.width = 48, .height = 32}))}});
  const Bytes exif = ExifOf(Convert(source), Type());
  EXPECT_EQ(ReadMakerNoteValues(exif), kMakerNoteValues);
  uint16_t type = 0;
  uint32_t count = 0, width = 0;
  ASSERT_TRUE(FindTiffEntry(exif, 0xA002, type, count, width, true));
  EXPECT_EQ(width & 0xFFFF, 24u);
  EXPECT_FALSE(FindTiffEntry(exif, 0x0201, type, count, width)) << "no thumbnail";
  EXPECT_TRUE(HasNote(report, "maker note", MetadataFate::Carried));
  EXPECT_TRUE(HasNote(report, "thumbnail", MetadataFate::Dropped));
}

// exiv2 rewrites a maker note it knows, also where nothing else moves it.
TEST_P(MakerNoteRun, AMakerNoteExiv2KnowsKeepsItsValues) {
  const Bytes source = EditedByExiv2(JpegWith({}), [](Exiv2::Image& image) {
    Exiv2::ExifData& exif = image.exifData();
    exif["Exif.Image.Make"] = "Canon";
    exif["Exif.Image.Model"] = "Canon EOS 5D";
    exif["Exif.Canon.FirmwareVersion"] = "Firmware 1.1.1";
    exif["Exif.Canon.OwnerName"] = "林伟";
    exif["Exif.CanonCs.Macro"] = static_cast<uint16_t>(2);
    exif["Exif.CanonSi.ISOSpeed"] = static_cast<uint16_t>(160);
    exif["Exif.Photo.PixelXDimension"] = static_cast<uint32_t>(70000);  // no longer fits in place
  });
  const FoundTags before = ReadTags(source), after = ReadTags(Convert(source));
  size_t compared = 0;
  for (const auto& [key, value] : before.exif)
    if (key.rfind("Exif.Canon", 0) == 0) {
      EXPECT_EQ(after.Exif(key), value) << key;
      ++compared;
    }
  EXPECT_GE(compared, 4u);
  EXPECT_EQ(after.Exif("Exif.Photo.PixelXDimension"), "24");
}

// A maker note with an entry pointing outside the block goes whole; the
// rest of the EXIF stays.
TEST_P(MakerNoteRun, ADamagedMakerNoteIsDroppedWhole) {
  Bytes source = EditedByExiv2(JpegWith({}), [](Exiv2::Image& image) {
    Exiv2::ExifData& exif = image.exifData();
    exif["Exif.Image.Make"] = "Canon";
    exif["Exif.Image.Model"] = "Canon EOS 5D";
    exif["Exif.Canon.FirmwareVersion"] = "Firmware 1.1.1";
  });
  // The Canon maker note is a bare directory; point its first entry's
  // value far past the end.
  const size_t app1 = FindJpegMarker(source, kApp1Marker) + 4 + kExifSegmentId.size();
  const Bytes block(source.begin() + static_cast<std::ptrdiff_t>(app1), source.end());
  uint16_t type = 0;
  uint32_t count = 0, note = 0;
  ASSERT_TRUE(FindTiffEntry(block, 0x927C, type, count, note, true));
  StoreLe32(&source[app1 + note + 2 + 8], 0x7FFFFFF0);

  const FoundTags after = ReadTags(Convert(source));
  EXPECT_EQ(after.Exif("Exif.Image.Model"), "Canon EOS 5D");
  for (const auto& [key, value] : after.exif) EXPECT_NE(key.rfind("Exif.Canon", 0), 0u) << key;
  EXPECT_TRUE(HasNote(report, "maker note", MetadataFate::Dropped));
}

QV_ALL_FORMATS(MakerNoteRun);

// ---- XMP ---------------------------------------------------------------------------

using XmpRun = ExactRun;

// A packet the XMP toolkit refuses goes as text, with only the orientation
// and the size changed; a rating of 63 stays 63. The EXIF orientation turns
// the stored 48 x 32 upright, to 16 x 24 once fitted.
TEST_P(XmpRun, APacketWithADuplicatePropertyIsCarriedAsText) {
  const Bytes source =
      JpegWith({{kApp1Marker, Prefixed(kExifSegmentId, MakeMakerNoteExif({.orientation = 6}))},
                {kApp1Marker, Prefixed(kXmpSegmentId, kDuplicatePropertyXmp)}});
  std::string expected = kDuplicatePropertyXmp;
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"tiff:Orientation=\"6\"", "tiff:Orientation=\"1\""},
        {">9999<", ">16<"},
        {"> 9999 <", "> 24 <"}})
    expected.replace(expected.find(from), from.size(), to);
  EXPECT_EQ(XmpOf(Convert(source), Type()), expected);
  EXPECT_TRUE(HasNote(report, "XMP", MetadataFate::Patched));
}

// Extended XMP goes with JPEG outputs, split as it must be, and is said to
// stay behind elsewhere.
TEST_P(XmpRun, ExtendedXmpGoesWithJpeg) {
  std::string extension =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
      "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:source>";
  extension += std::string(70000, 'x') + "</dc:source></rdf:Description></rdf:RDF></x:xmpmeta>";
  const std::string guid = Md5Hex(extension);
  std::string main = kDuplicatePropertyXmp;
  main.insert(main.find("tiff:Orientation"),
              "xmlns:xmpNote='http://ns.adobe.com/xmp/note/' "
              "xmpNote:HasExtendedXMP='" +
                  guid + "' ");
  std::vector<std::pair<uint8_t, Bytes>> segments = {{kApp1Marker, Prefixed(kXmpSegmentId, main)}};
  for (const Bytes& s : XmpExtensionSegments(guid, extension, 30000))
    segments.emplace_back(kApp1Marker, s);
  const Bytes output = Convert(JpegWith(segments));
  if (Type() != kFormatJpeg) {
    EXPECT_TRUE(HasNote(report, "Extended XMP", MetadataFate::Dropped));
    return;
  }
  std::string written;
  for (const Bytes& part : JpegPayloads(output, kApp1Marker, kXmpExtensionSegmentId)) {
    ASSERT_GT(part.size(), 40u);
    EXPECT_EQ(std::string(part.begin(), part.begin() + 32), guid);
    EXPECT_EQ(LoadBe32(&part[32]), extension.size());
    EXPECT_EQ(LoadBe32(&part[36]), written.size());
    written.append(part.begin() + 40, part.end());
  }
  EXPECT_EQ(written, extension);
}

QV_ALL_FORMATS(XmpRun);

// ---- IPTC and Photoshop's resources ----------------------------------------------

using IptcRun = ExactRun;

// Two APP13 segments, each with IPTC; a time without a zone; resources
// beside the IPTC, a thumbnail among them.
TEST_P(IptcRun, EveryDatasetOfEveryApp13SegmentWithTimesAsRead) {
  const Bytes first = Concat({IptcDataset(2, 25, "harbour"), IptcDataset(2, 60, "095434")});
  const Bytes second = Concat({IptcDataset(2, 25, "夜景"), IptcDataset(2, 55, "20230506")});
  const Bytes resolution = {0, 72, 0, 0, 0, 1, 0, 1, 0, 72, 0, 0, 0, 1, 0, 1};
  const Bytes source = JpegWith(
      {{kApp13Marker, Prefixed(kPhotoshopSegmentId, Concat({ImageResource(0x03ED, resolution),
                                                            ImageResource(0x040C, Bytes(40, 7)),
                                                            ImageResource(0x0404, first)}))},
       {kApp13Marker, Prefixed(kPhotoshopSegmentId, ImageResource(0x0404, second))}});
  const Bytes output = Convert(source);
  EXPECT_EQ(IptcOf(output, Type()), Concat({first, second}));
  EXPECT_EQ(ReadTags(output).keywords, (std::vector<std::string>{"harbour", "夜景"}));
  if (Type() == kFormatJpeg) {
    Bytes resources;
    for (const Bytes& p : JpegPayloads(output, kApp13Marker, kPhotoshopSegmentId))
      resources.insert(resources.end(), p.begin(), p.end());
    EXPECT_EQ(ResourceIds(resources), (std::vector<uint16_t>{0x03ED, 0x0404}));
    EXPECT_EQ(ResourceData(resources, 0x03ED).front(), resolution);
  } else {
    EXPECT_TRUE(HasNote(report, "Photoshop resources", MetadataFate::Dropped));
  }
}

QV_ALL_FORMATS(IptcRun);

// IPTC behind the image, as FotoStation and AFCP write it; a copy of the
// APP13 datasets there is not taken twice.
struct TrailerCase {
  const char* label;
  Bytes (*trailer)(size_t fileSize, const Bytes& iptc);
  friend void PrintTo(const TrailerCase& c, std::ostream* os) { *os << c.label; }
};

Bytes FotoStation(size_t, const Bytes& iptc) {
  Bytes record = iptc;
  PutBe16(record, 1);
  PutBe32(record, static_cast<uint32_t>(iptc.size() + 10));
  PutBe32(record, 0xA1B2C3D4);
  return record;
}

Bytes Afcp(size_t fileSize, const Bytes& iptc, bool bigEndian) {
  auto put32 = [bigEndian](Bytes& b, uint32_t v) { bigEndian ? PutBe32(b, v) : PutLe32(b, v); };
  auto put16 = [bigEndian](Bytes& b, uint32_t v) { bigEndian ? PutBe16(b, v) : PutLe16(b, v); };
  const std::string id = bigEndian ? "AXS!" : "AXS*";
  Bytes t(id.begin(), id.end());
  put16(t, 1);  // version
  put16(t, 1);  // entries
  put32(t, 0);
  t.insert(t.end(), {'I', 'P', 'T', 'C'});
  put32(t, static_cast<uint32_t>(iptc.size()));
  put32(t, static_cast<uint32_t>(fileSize + 24));
  t.insert(t.end(), iptc.begin(), iptc.end());
  t.insert(t.end(), id.begin(), id.end());
  put32(t, static_cast<uint32_t>(fileSize));
  put32(t, 0);
  return t;
}

const TrailerCase kTrailers[] = {
    {"FotoStation", FotoStation},
    {"AfcpBigEndian", [](size_t at, const Bytes& iptc) { return Afcp(at, iptc, true); }},
    {"AfcpLittleEndian", [](size_t at, const Bytes& iptc) { return Afcp(at, iptc, false); }},
};

class TrailerRun : public ::testing::TestWithParam<TrailerCase> {};

TEST_P(TrailerRun, IptcInATrailerIsRead) {
  const Bytes inApp13 = IptcDataset(2, 25, "harbour");
  const Bytes trailer = Concat({inApp13, IptcDataset(2, 25, "夜景")});
  Bytes source =
      JpegWith({{kApp13Marker, Prefixed(kPhotoshopSegmentId, ImageResource(0x0404, inApp13))}});
  const Bytes appended = GetParam().trailer(source.size(), trailer);
  source.insert(source.end(), appended.begin(), appended.end());
  PhotoMetadata metadata;
  ASSERT_TRUE(ReadPhotoMetadata(source.data(), source.size(), metadata));
  EXPECT_EQ(metadata.iptc, trailer);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TrailerRun, ::testing::ValuesIn(kTrailers),
                         [](const ::testing::TestParamInfo<TrailerCase>& i) {
                           return std::string(i.param.label);
                         });

// ---- the newer containers ----------------------------------------------------------

// WebP and AVIF hold EXIF and XMP only: those two go exactly as into the
// other formats, and IPTC is said to stay behind.
class ContainerRun : public ExactRun {};

TEST_P(ContainerRun, ExifAndXmpGoAsIntoJpegAndIptcStaysBehind) {
  const Bytes source = JpegWith(
      {{kApp1Marker, Prefixed(kExifSegmentId, MakeMakerNoteExif({.width = 48, .height = 32}))},
       {kApp1Marker, Prefixed(kXmpSegmentId, kDuplicatePropertyXmp)},
       {kApp13Marker,
        Prefixed(kPhotoshopSegmentId, ImageResource(0x0404, IptcDataset(2, 25, "harbour")))}});
  std::string xmp = kDuplicatePropertyXmp;
  xmp.replace(xmp.find(">9999<"), 6, ">24<");
  xmp.replace(xmp.find("> 9999 <"), 8, "> 16 <");
  const CxImage written = DecodeBytes(Convert(source));
  EXPECT_EQ(ReadMakerNoteValues(written.GetExif()), kMakerNoteValues);
  EXPECT_EQ(written.GetXmp(), xmp);
  EXPECT_TRUE(HasNote(report, "XMP", MetadataFate::Patched));
  EXPECT_TRUE(HasNote(report, "IPTC", MetadataFate::Dropped));
}

INSTANTIATE_TEST_SUITE_P(Formats, ContainerRun, ::testing::Values("WEBP", "AVIF"));

// ---- damage ----------------------------------------------------------------------------

// Whatever is damaged, the pixels convert and the sound parts go along;
// nothing damaged is copied half way.
using DamageRun = ExactRun;

TEST_P(DamageRun, IptcRunningPastItsSegmentKeepsTheWholeDatasets) {
  const Bytes dataset = IptcDataset(2, 25, "truncated keyword");
  const Bytes cut(dataset.begin(), dataset.end() - 5);
  const Bytes whole = IptcDataset(2, 25, "harbour");
  const Bytes output =
      Convert(JpegWith({{kApp13Marker, Prefixed(kPhotoshopSegmentId,
                                                ImageResource(0x0404, Concat({whole, cut})))}}));
  EXPECT_EQ(IptcOf(output, Type()), whole);
  EXPECT_TRUE(HasNote(report, "IPTC", MetadataFate::Dropped));
}

TEST_P(DamageRun, AnXmpPacketThatIsNotXmlIsDropped) {
  const Bytes output = Convert(JpegWith(
      {{kApp1Marker, Prefixed(kXmpSegmentId, std::string("<x:xmpmeta><rdf:RDF><\x01\x02"))},
       {kApp13Marker,
        Prefixed(kPhotoshopSegmentId, ImageResource(0x0404, IptcDataset(2, 25, "k")))}}));
  EXPECT_TRUE(XmpOf(output, Type()).empty());
  EXPECT_EQ(ReadTags(output).keywords, std::vector<std::string>{"k"});
  EXPECT_TRUE(HasNote(report, "XMP", MetadataFate::Dropped));
}

QV_ALL_FORMATS(DamageRun);

}  // namespace
