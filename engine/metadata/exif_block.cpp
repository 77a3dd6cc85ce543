// EXIF blocks over exiv2 0.27. Everything here runs under the exiv2 lock
// (exiv2_session.h); exiv2's exceptions reach the caller's WithExiv2.
#include "metadata/exif_block.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <iterator>
#include <string>

#include "metadata/exif_trim.h"
#include "metadata/exiv2_session.h"
#include "metadata/metadata.h"
#include "metadata/tiff_structure.h"

namespace {

// IFD0 tags that describe how a file stores its pixels (TIFF 6.0 baseline
// and extensions), and the copies of the profile, XMP and IPTC that a TIFF
// keeps among its tags. An output's encoder writes its own.
constexpr uint16_t kStorageTags[] = {
    0x00FE, 0x00FF, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x0108, 0x0109,
    0x010A, 0x0111, 0x0115, 0x0116, 0x0117, 0x0118, 0x0119, 0x011C, 0x0120, 0x0121,
    0x0122, 0x0123, 0x0124, 0x0125, 0x013D, 0x0140, 0x0141, 0x0142, 0x0143, 0x0144,
    0x0145, 0x014A, 0x014C, 0x0152, 0x0153, 0x0154, 0x0155, 0x015B, 0x0200, 0x0201,
    0x0202, 0x0211, 0x0212, 0x0213, 0x0214, 0x02BC, 0x83BB, 0x8649, 0x8773};

// A tag number no camera uses: a maker note renamed to it is read as plain
// bytes, not parsed.
constexpr uint16_t kUnparsedTag = 0xFDE8;

bool IsStorageTag(uint16_t tag) {
  return std::find(std::begin(kStorageTags), std::end(kStorageTags), tag) != std::end(kStorageTags);
}

// Directories that describe other images than the main one: the thumbnail,
// further pages, reduced-resolution copies.
bool DescribesAnotherImage(const std::string& group) {
  return group == "Thumbnail" || group == "Image2" || group == "Image3" || group == "SubThumb1" ||
         group == "MpfInfo" || group.rfind("SubImage", 0) == 0;
}

void KeepMainImageTags(Exiv2::ExifData& exif) {
  for (auto it = exif.begin(); it != exif.end();) {
    const bool storage = it->groupName() == "Image" && IsStorageTag(it->tag());
    if (storage || DescribesAnotherImage(it->groupName()))
      it = exif.erase(it);
    else
      ++it;
  }
}

// A value of a TIFF field type (BYTE to DOUBLE, IFD) that holds something;
// what a damaged directory makes of other bytes holds neither.
bool IsSoundValue(const Exiv2::Exifdatum& datum) {
  const auto type = static_cast<int>(datum.typeId());
  return type >= Exiv2::unsignedByte && type <= Exiv2::tiffIfd && datum.count() > 0;
}

// Leaves out what no reader can make sense of; returns whether any was.
bool DropUnsoundValues(Exiv2::ExifData& exif) {
  bool dropped = false;
  for (auto it = exif.begin(); it != exif.end();) {
    if (IsSoundValue(*it)) {
      ++it;
    } else {
      it = exif.erase(it);
      dropped = true;
    }
  }
  return dropped;
}

// Tags exiv2 decoded from inside a maker note; "MakerNote" holds only its
// own notes of where the maker note lay.
bool IsMakerNoteTag(const Exiv2::Exifdatum& datum) {
  const std::string group = datum.groupName();
  return group != "MakerNote" && Exiv2::ExifTags::isMakerGroup(group);
}

constexpr const char* kMakerNoteKey = "Exif.Photo.MakerNote";

void EraseMakerNote(Exiv2::ExifData& exif) {
  for (auto it = exif.begin(); it != exif.end();) {
    if (Exiv2::ExifTags::isMakerGroup(it->groupName()) || it->key() == kMakerNoteKey)
      it = exif.erase(it);
    else
      ++it;
  }
}

// A maker note as far as the block and exiv2 tell: the values exiv2 decoded
// from it, or for one exiv2 cannot parse, its place and its bytes.
struct MakerNote {
  enum class Kind { None, Decoded, Opaque };
  Kind kind = Kind::None;
  std::vector<std::string> values;  // key, type, count and bytes of each, sorted
  MakerNoteSpan span;
  std::vector<uint8_t> bytes;
};

std::string Fingerprint(const Exiv2::Exifdatum& datum) {
  std::string bytes(datum.size(), '\0');
  if (!bytes.empty()) datum.copy(reinterpret_cast<Exiv2::byte*>(&bytes[0]), Exiv2::littleEndian);
  return datum.key() + '\n' + std::to_string(datum.typeId()) + '\n' +
         std::to_string(datum.count()) + '\n' + bytes;
}

MakerNote DescribeMakerNote(const Exiv2::ExifData& exif, const std::vector<uint8_t>& block) {
  MakerNote note;
  for (const Exiv2::Exifdatum& datum : exif)
    if (IsMakerNoteTag(datum)) note.values.push_back(Fingerprint(datum));
  if (!note.values.empty()) {
    note.kind = MakerNote::Kind::Decoded;
    std::sort(note.values.begin(), note.values.end());
    return note;
  }
  if (exif.findKey(Exiv2::ExifKey(kMakerNoteKey)) == exif.end()) return note;
  note.kind = MakerNote::Kind::Opaque;
  note.span = FindMakerNote(block);
  const auto begin = block.begin() + static_cast<std::ptrdiff_t>(note.span.at);
  note.bytes.assign(begin, begin + static_cast<std::ptrdiff_t>(note.span.bytes));
  return note;
}

// Decodes a block; returns how many complaints exiv2 logged on the way.
long Decode(Exiv2::ExifData& exif, const std::vector<uint8_t>& block, Exiv2::ByteOrder& order) {
  exif.clear();
  const long before = Exiv2Complaints();
  order = Exiv2::ExifParser::decode(exif, block.data(), static_cast<uint32_t>(block.size()));
  return Exiv2Complaints() - before;
}

// True when the maker note described by before is intact in a new block.
bool StillIntact(const MakerNote& before, const std::vector<uint8_t>& block) {
  if (before.kind == MakerNote::Kind::None) return true;
  Exiv2::ExifData exif;
  Exiv2::ByteOrder order = Exiv2::invalidByteOrder;
  if (Decode(exif, block, order) != 0) return false;
  const MakerNote after = DescribeMakerNote(exif, block);
  if (before.kind == MakerNote::Kind::Decoded)
    return after.kind == before.kind && after.values == before.values;
  return after.kind == before.kind && after.span.at == before.span.at &&
         after.bytes == before.bytes;
}

// What exiv2's complaints while decoding were about: when the block read
// with its maker note left unparsed draws fewer, the maker note is damaged;
// any that remain are about the rest.
struct Damage {
  bool makerNote = false;
  bool rest = false;
};

Damage FindDamage(const std::vector<uint8_t>& block, long complaints) {
  if (complaints == 0) return {};
  const MakerNoteSpan span = FindMakerNote(block);
  if (span.bytes == 0) return {false, true};
  std::vector<uint8_t> unparsed = block;
  StoreTiff16(unparsed.data() + span.entryAt, kUnparsedTag, block.front() == 'M');
  Exiv2::ExifData exif;
  Exiv2::ByteOrder order = Exiv2::invalidByteOrder;
  const long withoutMakerNote = Decode(exif, unparsed, order);
  const bool makerNoteDamaged = withoutMakerNote < complaints;
  return {makerNoteDamaged, withoutMakerNote > 0};
}

// Sets an unsigned tag in the type it has where the value fits, so that an
// in-place write stays possible. A missing tag is added only with add.
bool SetUnsigned(Exiv2::ExifData& exif, const char* key, uint32_t value, bool add) {
  auto it = exif.findKey(Exiv2::ExifKey(key));
  if (it == exif.end()) {
    if (!add) return false;
    exif[key] = value;
    return true;
  }
  if (it->count() == 1 && it->toLong() == static_cast<long>(value)) return false;
  if (it->typeId() == Exiv2::unsignedShort && value <= 0xFFFF)
    it->setValue(std::make_unique<Exiv2::UShortValue>(static_cast<uint16_t>(value)).get());
  else
    it->setValue(std::make_unique<Exiv2::ULongValue>(value).get());
  return true;
}

struct Patched {
  bool orientation = false;
  bool size = false;
};

Patched ApplyUpdate(Exiv2::ExifData& exif, const MetadataUpdate& update, bool add) {
  Patched patched;
  if (update.resetOrientation)
    patched.orientation = SetUnsigned(exif, "Exif.Image.Orientation", 1, false);
  const bool x = SetUnsigned(exif, "Exif.Photo.PixelXDimension", update.width, add);
  const bool y = SetUnsigned(exif, "Exif.Photo.PixelYDimension", update.height, add);
  patched.size = x || y;
  return patched;
}

// rebuilt: the block was made anew without the entries damage had left.
void ReportExif(const Patched& patched, const MetadataUpdate& update, bool rebuilt,
                MetadataReport& report) {
  std::string detail = rebuilt ? "rebuilt without its damaged entries" : "";
  if (patched.orientation)
    detail += std::string(detail.empty() ? "" : ", ") + "orientation reset to 1";
  if (patched.size) {
    if (!detail.empty()) detail += ", ";
    detail +=
        "pixel size set to " + std::to_string(update.width) + " x " + std::to_string(update.height);
  }
  report.Add("EXIF", detail.empty() ? MetadataFate::Carried : MetadataFate::Patched, detail);
}

const char* MakerNoteFate(const MakerNote& note, bool inPlace) {
  if (inPlace) return "kept in place";
  return note.kind == MakerNote::Kind::Decoded ? "rewritten by exiv2 with the same values"
                                               : "kept at its offset";
}

std::vector<uint8_t> Rebuilt(const Exiv2::ExifData& exif, Exiv2::ByteOrder order) {
  Exiv2::Blob blob;
  Exiv2::ExifParser::encode(blob, order, exif);
  return blob;
}

// A rebuilt block, with the maker note if it stays intact in it.
std::vector<uint8_t> RebuildKeepingWhatIsIntact(Exiv2::ExifData& exif, Exiv2::ByteOrder order,
                                                const MakerNote& note, MetadataReport& report) {
  std::vector<uint8_t> block = Rebuilt(exif, order);
  if (note.kind == MakerNote::Kind::None) return block;
  if (StillIntact(note, block)) {
    report.Add("maker note", MetadataFate::Carried, MakerNoteFate(note, false));
    return block;
  }
  EraseMakerNote(exif);
  report.Add("maker note", MetadataFate::Dropped,
             "it would have moved, away from where its offsets point");
  return Rebuilt(exif, order);
}

}  // namespace

std::vector<uint8_t> PrepareExifBlock(const ExifSource& source, const MetadataUpdate& update,
                                      size_t limit, MetadataReport& report) {
  if (!source.block || source.block->empty()) return {};
  std::vector<uint8_t> work = *source.block;
  if (DetachThumbnail(work)) report.Add("thumbnail", MetadataFate::Dropped, "it showed the source");
  if (source.asStored) DropFirstDirectoryEntries(work, IsStorageTag);

  Exiv2::ExifData exif;
  Exiv2::ByteOrder order = Exiv2::invalidByteOrder;
  const Damage damage = FindDamage(work, Decode(exif, work, order));
  if (exif.empty() || order == Exiv2::invalidByteOrder) {
    report.Add("EXIF", MetadataFate::Dropped, "damaged");
    return {};
  }
  const MakerNote note = damage.makerNote ? MakerNote{} : DescribeMakerNote(exif, work);
  if (damage.makerNote) {
    EraseMakerNote(exif);
    report.Add("maker note", MetadataFate::Dropped, "damaged");
  }

  // In place where exiv2 can: nothing moves.
  if (!damage.makerNote && !damage.rest) {
    Exiv2::ExifData edited = exif;
    const Patched patched = ApplyUpdate(edited, update, false);
    std::vector<uint8_t> inPlace = work;
    Exiv2::Blob unused;
    if (Exiv2::ExifParser::encode(unused, inPlace.data(), static_cast<uint32_t>(inPlace.size()),
                                  order, edited) == Exiv2::wmNonIntrusive &&
        inPlace.size() <= limit) {
      if (note.kind != MakerNote::Kind::None)
        report.Add("maker note", MetadataFate::Carried, MakerNoteFate(note, true));
      ReportExif(patched, update, false, report);
      return inPlace;
    }
  }

  const bool unsound = DropUnsoundValues(exif);
  const Patched patched = ApplyUpdate(exif, update, true);
  std::vector<uint8_t> block = RebuildKeepingWhatIsIntact(exif, order, note, report);
  if (block.empty() || block.size() > limit) {
    report.Add("EXIF", MetadataFate::Dropped,
               block.empty() ? "nothing left" : "larger than the output holds");
    return {};
  }
  ReportExif(patched, update, damage.rest || unsound, report);
  return block;
}

std::vector<uint8_t> ExifBlockFromTiff(const uint8_t* data, size_t size, MetadataReport& report) {
  const long before = Exiv2Complaints();
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(data, static_cast<long>(size));
  if (!image.get()) return {};
  image->readMetadata();
  Exiv2::ExifData exif = image->exifData();
  KeepMainImageTags(exif);
  DropUnsoundValues(exif);
  if (exif.empty()) return {};
  const Exiv2::ByteOrder order =
      image->byteOrder() == Exiv2::invalidByteOrder ? Exiv2::littleEndian : image->byteOrder();
  // Complaints cannot be told apart here: with any, a maker note counts as
  // damaged.
  if (Exiv2Complaints() != before &&
      std::any_of(exif.begin(), exif.end(),
                  [](const Exiv2::Exifdatum& d) { return d.key() == kMakerNoteKey; })) {
    EraseMakerNote(exif);
    report.Add("maker note", MetadataFate::Dropped, "damaged");
  }
  // A TIFF's maker note never keeps its offset in a block of its own.
  const std::vector<uint8_t> none;
  MakerNote note = DescribeMakerNote(exif, none);
  if (note.kind == MakerNote::Kind::Opaque) note.span.at = ~uint64_t{0};
  MetadataReport ignored;  // the notes that matter come when the block is written
  std::vector<uint8_t> block = RebuildKeepingWhatIsIntact(exif, order, note, ignored);
  for (const MetadataNote& n : ignored.notes)
    if (n.fate == MetadataFate::Dropped) report.notes.push_back(n);
  return block.size() <= kMaxMetadataBlockBytes ? block : std::vector<uint8_t>{};
}
