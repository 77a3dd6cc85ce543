// Reading a source's metadata from its bytes: the containers (JPEG
// segments, PNG chunks, TIFF tags, trailers) are walked here, so that every
// block is taken as stored; exiv2 only turns a TIFF's tags into a block.
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "codecs/jpeg_codec.h"
#include "metadata/exif_block.h"
#include "metadata/exif_orientation.h"
#include "metadata/exiv2_session.h"
#include "metadata/iptc_datasets.h"
#include "metadata/iptc_trailers.h"
#include "metadata/jpeg_segments.h"
#include "metadata/metadata.h"
#include "metadata/photoshop_resources.h"
#include "metadata/png_metadata_chunks.h"
#include "metadata/tiff_structure.h"
#include "metadata/xmp_extension.h"
#include "metadata/xmp_text.h"

namespace {

constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kApp13 = 0xED;
constexpr char kXmpId[] = "http://ns.adobe.com/xap/1.0/";  // and its zero
constexpr size_t kExifIdBytes = 6;                         // "Exif\0\0"
constexpr uint16_t kTagXmp = 700;
constexpr uint16_t kTagIptc = 33723;
constexpr uint16_t kTagPhotoshop = 34377;

bool StartsWith(const uint8_t* data, size_t size, const char* id, size_t idBytes) {
  return size >= idBytes && std::memcmp(data, id, idBytes) == 0;
}

// The IPTC datasets of all the places a file keeps them, in the order
// found. A dataset byte for byte like one from an earlier place is a copy
// (programs that write a trailer often repeat the APP13 block) and is
// skipped; within one place every dataset counts.
class IptcCollector {
 public:
  explicit IptcCollector(PhotoMetadata& metadata) : m_metadata(metadata) {}

  void Add(const uint8_t* data, size_t size, const std::string& place) {
    std::vector<IptcDataset> datasets;
    if (!ReadIptcDatasets(data, size, datasets))
      m_metadata.found.Add("IPTC", MetadataFate::Dropped,
                           "the damaged end of the block in " + place);
    std::set<std::string> here;
    size_t taken = 0;
    for (const IptcDataset& d : datasets) {
      std::string bytes(reinterpret_cast<const char*>(data + d.at), d.bytes);
      if (m_earlier.count(bytes)) continue;
      m_metadata.iptc.insert(m_metadata.iptc.end(), data + d.at, data + d.at + d.bytes);
      here.insert(std::move(bytes));
      ++taken;
    }
    m_earlier.insert(here.begin(), here.end());
    if (taken > 0) ++m_places;
    if (taken > 0 && (m_from.empty() || m_from.back() != place)) m_from.push_back(place);
  }

  int Places() const { return m_places; }
  // Where the datasets came from, e.g. "2 APP13 segments, an AFCP trailer".
  std::string From() const {
    std::string text;
    for (const std::string& place : m_from) text += (text.empty() ? "" : ", ") + place;
    return text;
  }

 private:
  PhotoMetadata& m_metadata;
  std::set<std::string> m_earlier;
  std::vector<std::string> m_from;
  int m_places = 0;
};

// Photoshop's image resources: IPTC goes to the collector, thumbnails stay
// behind (they show the source), the rest is kept block by block. The IPTC
// digest comes back in digest when the stream holds one IPTC resource; it
// is kept only if that resource turns out to be all the IPTC written.
void TakePhotoshopResources(const std::vector<uint8_t>& stream, const std::string& place,
                            PhotoMetadata& metadata, IptcCollector& iptc,
                            std::vector<uint8_t>& digest) {
  std::vector<PhotoshopResource> resources;
  if (!ReadPhotoshopResources(stream.data(), stream.size(), resources))
    metadata.found.Add("Photoshop resources", MetadataFate::Dropped,
                       "the damaged end of the resources in " + place);
  std::vector<uint8_t> found;
  int iptcResources = 0;
  for (const PhotoshopResource& r : resources) {
    const uint8_t* block = stream.data() + r.at;
    switch (r.id) {
      case kResourceIptc:
        ++iptcResources;
        iptc.Add(stream.data() + r.dataAt, r.dataBytes, place);
        break;
      case kResourceThumbnail:
      case kResourceThumbnailOld: break;
      case kResourceIptcDigest: found.assign(block, block + r.bytes); break;
      default: metadata.photoshop.insert(metadata.photoshop.end(), block, block + r.bytes);
    }
  }
  if (iptcResources == 1) digest = std::move(found);
}

std::string Counted(int n, const char* what) {
  return (n == 1 ? std::string("an ") : std::to_string(n) + " ") + what + (n == 1 ? "" : "s");
}

void ReadJpeg(const uint8_t* data, size_t size, PhotoMetadata& metadata, IptcCollector& iptc,
              std::vector<uint8_t>& digest) {
  std::vector<JpegSegment> segments;
  ReadJpegSegments(data, size, segments);
  std::vector<uint8_t> resources;
  std::vector<std::pair<const uint8_t*, size_t>> extension;
  int photoshopSegments = 0;
  for (const JpegSegment& s : segments) {
    const uint8_t* p = data + s.at;
    if (s.marker == kApp1 && IsExifBlock(p, s.size)) {
      if (metadata.exif.empty()) {
        metadata.exif.assign(p + kExifIdBytes, p + s.size);
        metadata.exifAsStored = true;
      }
    } else if (s.marker == kApp1 && StartsWith(p, s.size, kXmpId, sizeof kXmpId)) {
      if (metadata.xmp.empty()) metadata.xmp.assign(p + sizeof kXmpId, p + s.size);
    } else if (s.marker == kApp1 && IsXmpExtensionSegment(p, s.size)) {
      extension.emplace_back(p, s.size);
    } else if (s.marker == kApp13 &&
               StartsWith(p, s.size, kPhotoshopSegmentId, kPhotoshopSegmentIdBytes)) {
      // Photoshop splits its resources over as many segments as they need;
      // other writers put whole ones in each. Read in a row, both come out.
      resources.insert(resources.end(), p + kPhotoshopSegmentIdBytes, p + s.size);
      ++photoshopSegments;
    }
  }
  if (!resources.empty())
    TakePhotoshopResources(resources, Counted(photoshopSegments, "APP13 segment"), metadata, iptc,
                           digest);
  if (extension.empty()) return;
  const std::string guid = ExtendedXmpGuid(metadata.xmp);
  std::string why = "the main packet does not name it";
  if (!guid.empty() && AssembleXmpExtension(guid, extension, metadata.xmpExtension, why))
    metadata.xmpExtensionGuid = guid;
  else
    metadata.found.Add("Extended XMP", MetadataFate::Dropped, why);
}

void ReadPng(const PngMetadataChunks& chunks, PhotoMetadata& metadata, IptcCollector& iptc,
             std::vector<uint8_t>& digest) {
  metadata.exif = chunks.exif;
  metadata.exifAsStored = !chunks.exif.empty();
  metadata.xmp = chunks.xmp;
  if (chunks.iptc.empty()) return;
  // The profile holds image resources, perhaps behind the APP13 identifier,
  // or bare datasets.
  size_t skip = 0;
  if (StartsWith(chunks.iptc.data(), chunks.iptc.size(), kPhotoshopSegmentId,
                 kPhotoshopSegmentIdBytes))
    skip = kPhotoshopSegmentIdBytes;
  const std::vector<uint8_t> rest(chunks.iptc.begin() + static_cast<std::ptrdiff_t>(skip),
                                  chunks.iptc.end());
  std::vector<PhotoshopResource> resources;
  ReadPhotoshopResources(rest.data(), rest.size(), resources);
  if (!resources.empty())
    TakePhotoshopResources(rest, "a PNG raw profile", metadata, iptc, digest);
  else
    iptc.Add(rest.data(), rest.size(), "a PNG raw profile");
}

// The bytes of an IFD0 tag of a TIFF file; empty when missing or damaged.
std::vector<uint8_t> TagBytes(const TiffStructure& tiff, const TiffDirectory& ifd0, uint16_t tag) {
  const TiffEntry* entry = ifd0.Find(tag);
  if (!entry || !tiff.HoldsValue(*entry) || entry->valueBytes > kMaxMetadataBlockBytes) return {};
  const uint8_t* p = tiff.Data() + entry->valueAt;
  return {p, p + entry->valueBytes};
}

void ReadTiff(const uint8_t* data, size_t size, PhotoMetadata& metadata, IptcCollector& iptc,
              std::vector<uint8_t>& digest) {
  TiffStructure tiff;
  TiffDirectory ifd0;
  if (!tiff.Open(data, size) || !tiff.ReadDirectory(tiff.FirstDirectory(), ifd0)) return;
  if (!WithExiv2([&] {
        metadata.exif = ExifBlockFromTiff(data, size, metadata.found);
        return true;
      }))
    metadata.found.Add("EXIF", MetadataFate::Dropped, "damaged");
  const std::vector<uint8_t> xmp = TagBytes(tiff, ifd0, kTagXmp);
  metadata.xmp.assign(xmp.begin(), xmp.end());
  const std::vector<uint8_t> tagged = TagBytes(tiff, ifd0, kTagIptc);
  if (!tagged.empty()) iptc.Add(tagged.data(), tagged.size(), "the IPTC tag");
  const std::vector<uint8_t> resources = TagBytes(tiff, ifd0, kTagPhotoshop);
  if (!resources.empty())
    TakePhotoshopResources(resources, "the Photoshop tag", metadata, iptc, digest);
}

void TakeTrailers(const uint8_t* data, size_t size, IptcCollector& iptc) {
  const std::vector<IptcTrailer> trailers = FindIptcTrailers(data, size);
  // Read back to front; the one nearest the image came first.
  for (auto it = trailers.rbegin(); it != trailers.rend(); ++it)
    iptc.Add(
        data + it->at, it->size,
        std::string(std::strcmp(it->kind, "AFCP") == 0 ? "an " : "a ") + it->kind + " trailer");
}

// A block too large to carry is dropped whole.
template <typename Block>
void Cap(Block& block, const char* part, MetadataReport& found) {
  if (block.size() <= kMaxMetadataBlockBytes) return;
  block.clear();
  found.Add(part, MetadataFate::Dropped, "larger than a metadata block may be");
}

}  // namespace

bool ReadPhotoMetadata(const uint8_t* data, size_t size, PhotoMetadata& metadata) {
  metadata = PhotoMetadata{};
  if (!data) return false;
  IptcCollector iptc(metadata);
  std::vector<uint8_t> digest;
  PngMetadataChunks chunks;
  TiffStructure tiff;
  if (SniffJpeg(data, size))
    ReadJpeg(data, size, metadata, iptc, digest);
  else if (ReadPngMetadataChunks(data, size, chunks))
    ReadPng(chunks, metadata, iptc, digest);
  else if (tiff.Open(data, size))
    ReadTiff(data, size, metadata, iptc, digest);
  else
    return false;
  TakeTrailers(data, size, iptc);
  if (!digest.empty() && iptc.Places() == 1)
    metadata.photoshop.insert(metadata.photoshop.end(), digest.begin(), digest.end());
  metadata.iptcFrom = iptc.From();
  Cap(metadata.exif, "EXIF", metadata.found);
  Cap(metadata.xmp, "XMP", metadata.found);
  Cap(metadata.iptc, "IPTC", metadata.found);
  Cap(metadata.photoshop, "Photoshop resources", metadata.found);
  if (metadata.exif.empty()) metadata.exifAsStored = false;
  return true;
}

PhotoMetadata MetadataFromBlocks(const std::vector<uint8_t>& exif, const std::string& xmp) {
  PhotoMetadata metadata;
  metadata.exif = exif;
  metadata.exifAsStored = !exif.empty();
  metadata.xmp = xmp;
  Cap(metadata.exif, "EXIF", metadata.found);
  Cap(metadata.xmp, "XMP", metadata.found);
  if (metadata.exif.empty()) metadata.exifAsStored = false;
  return metadata;
}
