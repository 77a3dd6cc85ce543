/*
 * Builds metadata blocks byte by byte and takes them apart again, for JPEG segments, Photoshop
 * resources, EXIF directories, XMP and PNG text. The builders append fields in file order, and the
 * EXIF one works out its offsets beforehand, so its layout constants and the appends must change
 * together. The readers walk the same structures by their length fields or offsets and mostly
 * answer a missing part with an empty result. The maker note is read through its stored offsets,
 * which shows whether it still sits where it was written.
 */
#include "metadata_parts.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "file_parts.h"
#include "image/image_format_type.h"
#include "metadata/png_raw_profile.h"
#include "test_images.h"

namespace {

// One 12-byte directory entry. value holds the data itself when it fits in 4 bytes, else its
// offset from the TIFF header.
struct Entry {
  uint16_t tag, type;
  uint32_t count, value;
};

// Takes 2 + 12 * n + 4 bytes: 42 for three entries, 30 for two. A SHORT can be written as 32 bits
// because little-endian order puts it in the first two bytes of the field. next is the following
// directory's offset, 0 for none.
void PutDirectory(Bytes& out, const std::vector<Entry>& entries, uint32_t next) {
  PutLe16(out, static_cast<uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    PutLe16(out, e.tag);
    PutLe16(out, e.type);
    PutLe32(out, e.count);
    PutLe32(out, e.value);
  }
  PutLe32(out, next);
}

// Reads past the end give 0, so a directory offset outside the block looks like a directory
// without entries.
uint32_t Le32At(const Bytes& b, size_t at) { return at + 4 <= b.size() ? LoadLe32(&b[at]) : 0; }
uint16_t Le16At(const Bytes& b, size_t at) { return at + 2 <= b.size() ? LoadLe16(&b[at]) : 0; }

bool FindIn(const Bytes& tiff, uint32_t directory, uint16_t tag, uint16_t& type, uint32_t& count,
            uint32_t& value) {
  const uint16_t n = Le16At(tiff, directory);
  for (uint32_t i = 0; i < n; ++i) {
    // Entries follow the 2-byte count: in a directory at 8, the second starts at 8 + 2 + 12 = 22.
    const size_t at = directory + 2 + i * 12;
    if (at + 12 > tiff.size()) return false;
    if (Le16At(tiff, at) != tag) continue;
    type = Le16At(tiff, at + 2);
    count = Le32At(tiff, at + 4);
    value = Le32At(tiff, at + 8);
    return true;
  }
  return false;
}

// zlib data inflated; empty on damage.
Bytes Inflate(const uint8_t* data, size_t size) {
  // Room for 1 MiB; longer output makes uncompress fail and counts as damage too.
  Bytes out(1 << 20);
  uLongf outSize = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &outSize, data, static_cast<uLong>(size)) != Z_OK) return {};
  out.resize(outSize);
  return out;
}

}  // namespace

Bytes WithJpegSegments(const Bytes& jpeg, const std::vector<std::pair<uint8_t, Bytes>>& segments) {
  // The first two bytes are the start-of-image marker, so the input must hold at least those.
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  for (const auto& [marker, payload] : segments) {
    out.push_back(0xFF);
    out.push_back(marker);
    // The length field counts its own two bytes but not the marker, which limits a payload to
    // 65533 bytes.
    PutBe16(out, static_cast<uint32_t>(payload.size() + 2));
    out.insert(out.end(), payload.begin(), payload.end());
  }
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

std::vector<Bytes> JpegPayloads(const Bytes& jpeg, uint8_t marker, const std::string& id) {
  std::vector<Bytes> payloads;
  size_t at = 2;
  // Stops at the start of scan, behind which entropy-coded data follows that has no segment
  // lengths.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
    const size_t length = static_cast<size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]);
    const uint8_t* payload = &jpeg[at + 4];
    if (jpeg[at + 1] == marker && length - 2 >= id.size() &&
        std::memcmp(payload, id.data(), id.size()) == 0)
      payloads.emplace_back(payload + id.size(), payload + length - 2);
    // The marker's two bytes are not in length: a segment of length 16 takes 18 bytes.
    at += 2 + length;
  }
  return payloads;
}

Bytes IptcDataset(uint8_t record, uint8_t dataset, const std::string& data) {
  const auto size = static_cast<uint16_t>(data.size());
  // A tag byte, record, dataset and the size, high byte first: 300 bytes of data give 0x01 0x2C.
  const std::string text =
      std::string{'\x1C', static_cast<char>(record), static_cast<char>(dataset),
                  static_cast<char>(size >> 8), static_cast<char>(size & 0xFF)} +
      data;
  return Bytes(text.begin(), text.end());
}

Bytes ImageResource(uint16_t id, const Bytes& data) {
  Bytes out = {'8', 'B', 'I', 'M'};
  PutBe16(out, id);
  // The name is a length byte and its characters, padded to an even size: an empty one is two zero
  // bytes.
  PutBe16(out, 0);  // empty name, padded
  PutBe32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  // Data is padded to an even size as well, but the size field keeps the unpadded count, so a
  // reader has to skip the extra byte itself.
  if (data.size() & 1) out.push_back(0);
  return out;
}

namespace {

// Every resource of a stream: its id and data.
std::vector<std::pair<uint16_t, Bytes>> Resources(const Bytes& stream) {
  std::vector<std::pair<uint16_t, Bytes>> found;
  size_t at = 0;
  // 12 bytes is the smallest block: signature 4, id 2, empty name 2 and size 4.
  while (at + 12 <= stream.size() && std::memcmp(&stream[at], "8BIM", 4) == 0) {
    const uint16_t id = static_cast<uint16_t>(stream[at + 4] << 8 | stream[at + 5]);
    // Length byte plus name, rounded up to even: a length of 0 takes 2 bytes, 3 takes 4 and 4
    // takes 6.
    const size_t name = (1 + static_cast<size_t>(stream[at + 6]) + 1) & ~size_t{1};
    const size_t sizeAt = at + 6 + name;
    if (sizeAt + 4 > stream.size()) break;
    const size_t size = LoadBe32(&stream[sizeAt]);
    // A resource that runs past the end stops the walk; those found before it are kept.
    if (sizeAt + 4 + size > stream.size()) break;
    found.emplace_back(id, Bytes(&stream[sizeAt + 4], &stream[sizeAt + 4] + size));
    at = sizeAt + 4 + size + (size & 1);
  }
  return found;
}

}  // namespace

std::vector<Bytes> ResourceData(const Bytes& stream, uint16_t id) {
  std::vector<Bytes> found;
  // Resources returns a temporary that lives as long as the loop, so its data can be moved out.
  for (auto& [resource, data] : Resources(stream))
    if (resource == id) found.push_back(std::move(data));
  return found;
}

std::vector<uint16_t> ResourceIds(const Bytes& stream) {
  std::vector<uint16_t> ids;
  for (const auto& [resource, data] : Resources(stream)) ids.push_back(resource);
  return ids;
}

Bytes MakeMakerNoteExif(const MakerNoteExif& layout) {
  static const std::string kMake("Quorvane Optics\0", 16);  // with its zero
  static const std::string kFirmware("1.04\0", 5);
  // Encoded first, since its size goes into IFD1 before the thumbnail itself is appended.
  const Bytes thumbnail = EncodeToBytes(MakePlasma(16, 12, 3), kFormatJpeg);
  // Offsets from the TIFF header, each the end of the part before: the make is at 50, the EXIF
  // directory at 66, the note at 108, its values at 144, the firmware at 156, IFD1 at 162 and the
  // thumbnail at 204. The parts below must be appended in this order and at these sizes.
  constexpr uint32_t kIfd0 = 8, kMakeAt = kIfd0 + 42, kExif = kMakeAt + 16, kNote = kExif + 42;
  constexpr uint32_t kNoteValues = kNote + 6 + 2 + 24 + 4, kFirmwareAt = kNoteValues + 12;
  constexpr uint32_t kNoteEnd = kFirmwareAt + 6, kIfd1 = kNoteEnd, kThumbnail = kIfd1 + 42;

  Bytes b = {'I', 'I', 42, 0};
  PutLe32(b, kIfd0);
  // Make, orientation and the pointer to the EXIF directory, in ascending tag order as TIFF
  // requires.
  PutDirectory(
      b, {{0x010F, 2, 16, kMakeAt}, {0x0112, 3, 1, layout.orientation}, {0x8769, 4, 1, kExif}},
      kIfd1);
  b.insert(b.end(), kMake.begin(), kMake.end());
  // The note is opaque bytes to this directory: 162 - 108 = 54 of them, covering its signature,
  // its own directory and the values behind that.
  PutDirectory(b,
               {{0x927C, 7, kNoteEnd - kNote, kNote},
                {0xA002, 3, 1, layout.width},
                {0xA003, 3, 1, layout.height}},
               0);
  // Six bytes stand before the note's directory, which is why ReadMakerNoteValues looks for it at
  // note + 6.
  b.insert(b.end(), {'Q', 'V', 'M', 'N', 0, 0});
  // The damaged offset fails the reader's bounds check, so mode comes back empty while the
  // firmware can still be read.
  PutDirectory(b, {{1, 4, 3, layout.damaged ? 0xFFFF0000u : kNoteValues}, {2, 2, 5, kFirmwareAt}},
               0);
  for (uint32_t v : kMakerNoteValues.mode) PutLe32(b, v);
  b.insert(b.end(), kFirmware.begin(), kFirmware.end());
  // Pads the 5 firmware bytes to 6, which puts IFD1 at the even offset kNoteEnd stands for.
  b.push_back(0);
  // Compression 6 marks a JPEG thumbnail; the other two entries give its offset and byte count.
  PutDirectory(b,
               {{0x0103, 3, 1, 6},
                {0x0201, 4, 1, kThumbnail},
                {0x0202, 4, 1, static_cast<uint32_t>(thumbnail.size())}},
               0);
  b.insert(b.end(), thumbnail.begin(), thumbnail.end());
  return b;
}

bool FindTiffEntry(const Bytes& tiff, uint16_t tag, uint16_t& type, uint32_t& count,
                   uint32_t& value, bool exifDirectory) {
  // Takes little-endian blocks only; 8 bytes are the header with the first directory's offset.
  if (tiff.size() < 8 || tiff[0] != 'I') return false;
  uint32_t directory = Le32At(tiff, 4);
  if (exifDirectory) {
    uint16_t t = 0;
    uint32_t c = 0;
    // directory goes in by value and comes back as the found value, so it now points at the EXIF
    // directory.
    if (!FindIn(tiff, directory, 0x8769, t, c, directory)) return false;
  }
  return FindIn(tiff, directory, tag, type, count, value);
}

MakerNoteValues ReadMakerNoteValues(const Bytes& tiff) {
  MakerNoteValues values;
  uint16_t type = 0;
  uint32_t count = 0, note = 0;
  if (!FindTiffEntry(tiff, 0x927C, type, count, note, true)) return values;
  uint32_t mode = 0, firmware = 0;
  // Added in 64 bits, so that an offset near the top of the 32-bit range cannot wrap round to a
  // small one and pass.
  if (FindIn(tiff, note + 6, 1, type, count, mode) && count == 3 &&
      static_cast<uint64_t>(mode) + 12 <= tiff.size())
    for (uint32_t i = 0; i < 3; ++i) values.mode.push_back(Le32At(tiff, mode + 4 * i));
  // count includes the closing zero, which is left out: 5 bytes give the 4 characters of "1.04". A
  // count of 0 is turned away, as count - 1 would wrap.
  if (FindIn(tiff, note + 6, 2, type, count, firmware) && count > 0 &&
      static_cast<uint64_t>(firmware) + count <= tiff.size())
    values.firmware.assign(reinterpret_cast<const char*>(&tiff[firmware]), count - 1);
  return values;
}

// The repeated xmp:Label is the duplicate; as XML, repeated elements are fine. One pixel size has
// blanks around its digits and the other none, so a reader meets both spellings. The spaces before
// the end are the padding, and end="w" marks the packet as writable in place.
const std::string kDuplicatePropertyXmp =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "  <rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n"
    "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
    "xmlns:MicrosoftPhoto=\"http://ns.microsoft.com/photo/1.0/\"\n"
    "    tiff:Orientation=\"6\" xmp:Rating=\"3\" MicrosoftPhoto:Rating=\"63\">\n"
    "   <xmp:Label>Blue</xmp:Label>\n"
    "   <xmp:Label>Red</xmp:Label>\n"
    "  </rdf:Description>\n"
    "  <rdf:Description rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\">\n"
    "   <exif:PixelXDimension>9999</exif:PixelXDimension>\n"
    "   <exif:PixelYDimension> 9999 </exif:PixelYDimension>\n"
    "  </rdf:Description>\n"
    " </rdf:RDF>\n"
    "</x:xmpmeta>\n" +
    std::string(200, ' ') + "\n<?xpacket end=\"w\"?>";

std::vector<Bytes> XmpExtensionSegments(const std::string& guid, const std::string& extension,
                                        size_t partBytes) {
  std::vector<Bytes> segments;
  // 100 bytes in parts of 40 give offsets 0, 40 and 80, the last part holding 20. An empty
  // extension gives no segments. partBytes must not be 0, or the offset would never advance.
  for (size_t offset = 0; offset < extension.size(); offset += partBytes) {
    Bytes s(kXmpExtensionSegmentId.begin(), kXmpExtensionSegmentId.end());
    s.insert(s.end(), guid.begin(), guid.end());
    // Every segment repeats the length of the whole extension, not of its part, so that a reader
    // can tell when it has them all.
    PutBe32(s, static_cast<uint32_t>(extension.size()));
    PutBe32(s, static_cast<uint32_t>(offset));
    const size_t part = std::min(partBytes, extension.size() - offset);
    s.insert(s.end(), extension.begin() + static_cast<std::ptrdiff_t>(offset),
             extension.begin() + static_cast<std::ptrdiff_t>(offset + part));
    segments.push_back(std::move(s));
  }
  return segments;
}

Bytes PngChunkData(const Bytes& png, const char* type) {
  const size_t at = FindPngChunk(png, type);
  if (at == std::string::npos) return {};
  // FindPngChunk's offset is that of the length field; the data starts 8 bytes on, behind length
  // and type.
  const size_t length = LoadBe32(&png[at]);
  return Bytes(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
               png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
}

std::string PngText(const Bytes& png, const std::string& keyword) {
  size_t at = 8;
  // Starts behind the 8-byte signature. Each chunk adds 12 bytes to its data: length, type and
  // checksum.
  while (at + 12 <= png.size()) {
    const size_t length = LoadBe32(&png[at]);
    const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    if (at + 12 + length > png.size()) break;
    const uint8_t* data = &png[at + 8];
    const std::string body(reinterpret_cast<const char*>(data), length);
    // Moves on before the tests below, so that continue cannot stay on the same chunk; data still
    // points into the current one.
    at += 12 + length;
    // The zero is part of the comparison, so a keyword does not match a longer one that begins
    // with it.
    if (body.compare(0, keyword.size() + 1, keyword + '\0') != 0) continue;
    const size_t rest = keyword.size() + 1;
    if (type == "tEXt") return body.substr(rest);
    if (type == "zTXt") {
      // One byte for the compression method stands between the keyword and the zlib data.
      const Bytes text = Inflate(data + rest + 1, length - rest - 1);
      return {text.begin(), text.end()};
    }
    if (type == "iTXt") {
      // Behind the keyword come a compression flag, the method, the language and the translated
      // keyword, the last two each ended by a zero. Two searches skip them, the first from rest +
      // 2, and the text starts after the second zero.
      const bool compressed = body[rest] != 0;
      size_t text = body.find('\0', rest + 2);
      text = body.find('\0', text + 1) + 1;
      if (!compressed) return body.substr(text);
      const Bytes inflated = Inflate(data + text, length - text);
      return {inflated.begin(), inflated.end()};
    }
  }
  return {};
}

Bytes PngRawProfile(const Bytes& png, const std::string& name) {
  Bytes bytes;
  // A missing chunk reaches the parser as empty text. Whatever it left in bytes when it fails is
  // not returned.
  if (!ReadPngRawProfile(PngText(png, "Raw profile type " + name), 1 << 24, bytes)) return {};
  return bytes;
}
