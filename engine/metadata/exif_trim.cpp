/*
 * Edits a TIFF-structured block in memory by patching directory fields, clearing bytes or cutting
 * the tail, so that the values kept stay at their offsets. Each function parses the block afresh
 * and returns a zero or false result when the directories it needs cannot be read. Removing the
 * thumbnail first gathers what the other directories occupy, so that shared bytes are left alone.
 */
#include "metadata/exif_trim.h"

#include <algorithm>

#include "metadata/tiff_structure.h"

namespace {

constexpr uint16_t kTagThumbnailOffset = 0x0201;  // JPEGInterchangeFormat
constexpr uint16_t kTagThumbnailLength = 0x0202;  // JPEGInterchangeFormatLength
constexpr uint16_t kTagStripOffsets = 0x0111;
constexpr uint16_t kTagStripByteCounts = 0x0117;

struct Range {
  uint64_t at = 0;
  uint64_t bytes = 0;
  // Ranges are half-open: one that ends at 20 does not overlap one that starts at 20.
  bool Overlaps(const Range& o) const { return at < o.at + o.bytes && o.at < at + bytes; }
};

// The thumbnail's data: a JPEG by offset and length, or a single strip.
Range ThumbnailData(const TiffStructure& tiff, const TiffDirectory& ifd1) {
  for (const auto& [offsetTag, lengthTag] : {std::pair{kTagThumbnailOffset, kTagThumbnailLength},
                                             std::pair{kTagStripOffsets, kTagStripByteCounts}}) {
    const TiffEntry* offset = ifd1.Find(offsetTag);
    const TiffEntry* length = ifd1.Find(lengthTag);
    if (offset && length && offset->count == 1 && length->count == 1) {
      const Range r{tiff.UnsignedValue(*offset), tiff.UnsignedValue(*length)};
      // A pair that is empty or reaches outside the block is passed over and the next pair is
      // tried. What is returned can therefore be cleared without leaving the block.
      if (r.bytes > 0 && tiff.Holds(r.at, r.bytes)) return r;
    }
  }
  return {};
}

// Every byte the standard directories and their values take, but IFD1's.
void AddUsedRanges(const TiffStructure& tiff, const TiffDirectory& directory,
                   std::vector<Range>& used, int depth = 0) {
  // Runs from the entry count through the four-byte next pointer: 3 entries take 2 + 36 + 4 = 42
  // bytes.
  used.push_back({directory.at, directory.nextAt + 4 - directory.at});
  for (const TiffEntry& e : directory.entries) {
    if (e.valueBytes > 4) used.push_back({e.valueAt, e.valueBytes});
    // Two levels reach from IFD0 through EXIF to the interoperability directory. The limit also
    // ends the recursion when a damaged pointer leads back to a directory already visited.
    if (depth < 2 && (e.tag == kTagExifIfd || e.tag == kTagGpsIfd || e.tag == kTagInteropIfd)) {
      TiffDirectory sub;
      if (tiff.ReadSubDirectory(directory, e.tag, sub)) AddUsedRanges(tiff, sub, used, depth + 1);
    }
  }
}

}  // namespace

bool DetachThumbnail(std::vector<uint8_t>& block) {
  TiffStructure tiff;
  TiffDirectory ifd0, ifd1;
  if (!tiff.Open(block.data(), block.size()) || !tiff.ReadDirectory(tiff.FirstDirectory(), ifd0) ||
      !ifd0.complete || ifd0.next == 0)
    return false;
  const bool read = tiff.ReadDirectory(ifd0.next, ifd1);
  const Range thumbnail = read ? ThumbnailData(tiff, ifd1) : Range{};
  std::vector<Range> used;
  AddUsedRanges(tiff, ifd0, used);
  StoreTiff32(block.data() + ifd0.nextAt, 0, tiff.BigEndian());
  // With no usable thumbnail data, or data that overlaps something still in use, unlinking the
  // directory is all that is done.
  if (thumbnail.bytes == 0 ||
      std::any_of(used.begin(), used.end(), [&](const Range& r) { return r.Overlaps(thumbnail); }))
    return read;
  const uint64_t end = thumbnail.at + thumbnail.bytes;
  // One byte may follow the thumbnail as padding: data from 400 to 1000 in a block of 1001 bytes
  // is cut at 400. Overlap is already ruled out, so a used range that starts before the thumbnail
  // also ends before it, and the cut loses none of them.
  if (end + 1 >= block.size() &&
      std::all_of(used.begin(), used.end(), [&](const Range& r) { return r.at < thumbnail.at; }))
    block.resize(static_cast<size_t>(thumbnail.at));
  else
    std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(thumbnail.at),
                static_cast<size_t>(thumbnail.bytes), uint8_t{0});
  return read;
}

int DropFirstDirectoryEntries(std::vector<uint8_t>& block, bool (*drop)(uint16_t tag)) {
  TiffStructure tiff;
  TiffDirectory ifd0;
  if (!tiff.Open(block.data(), block.size()) || !tiff.ReadDirectory(tiff.FirstDirectory(), ifd0) ||
      !ifd0.complete)
    return 0;
  uint8_t* table = block.data() + ifd0.at + 2;
  size_t kept = 0;
  for (const TiffEntry& e : ifd0.entries) {
    if (drop(e.tag)) continue;
    // Kept entries only move down or stay, so a copy never overwrites an entry still to be read.
    std::copy_n(block.data() + e.at, kTiffEntryBytes, table + kept * kTiffEntryBytes);
    ++kept;
  }
  const int removed = static_cast<int>(ifd0.entries.size() - kept);
  if (removed == 0) return 0;
  StoreTiff16(block.data() + ifd0.at, static_cast<uint16_t>(kept), tiff.BigEndian());
  uint8_t* next = table + kept * kTiffEntryBytes;
  // The next pointer must directly follow the last entry. With 2 of 5 entries removed it moves
  // down 24 bytes, and 24 bytes are cleared behind it.
  StoreTiff32(next, ifd0.next, tiff.BigEndian());
  // What the removed entries took is left zeroed behind the new end.
  std::fill(next + 4, block.data() + ifd0.nextAt + 4, uint8_t{0});
  return removed;
}

MakerNoteSpan FindMakerNote(const std::vector<uint8_t>& block) {
  TiffStructure tiff;
  TiffDirectory ifd0, exif;
  if (!tiff.Open(block.data(), block.size()) || !tiff.ReadDirectory(tiff.FirstDirectory(), ifd0) ||
      !tiff.ReadSubDirectory(ifd0, kTagExifIfd, exif))
    return {};
  const TiffEntry* note = exif.Find(kTagMakerNote);
  if (!note || !tiff.HoldsValue(*note)) return {};
  // The last field is the position of the entry itself, not of the note's data.
  return {note->valueAt, note->valueBytes, note->at};
}
