/*
 * Joins an EXIF block and a TIFF image in one stream so that a single directory serves both. The
 * prefix goes out first and the image is written behind it; the merge then reads both first
 * directories back, shifts the image's offsets by the distance between the two headers, and
 * appends the combined directory. Pointing the file's header at that directory is the last write.
 * Entries stay raw 12-byte records throughout, so both parts must share one byte order.
 */
#include "metadata/exif_in_tiff.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "byte_order.h"

#include "metadata/tiff_structure.h"

namespace {

constexpr uint16_t kTagStripOffsets = 273;
constexpr uint16_t kTagTileOffsets = 324;
// Checked before the entry buffer is sized, so a damaged count costs at most 4096 * 12 = 49152
// bytes. It also keeps the merged count, at most 8192, within the 16 bits that a directory has for
// it.
constexpr uint32_t kMaxEntries = 4096;
constexpr uint64_t kMaxOffset = std::numeric_limits<uint32_t>::max();

// A short read counts as failure, so callers never work on a partly filled buffer.
bool ReadAt(CxFile& file, int64_t at, void* buffer, size_t bytes) {
  return file.Seek(at, SEEK_SET) && file.Read(buffer, 1, bytes) == bytes;
}

// One directory of a TIFF in the stream: its entries as stored.
struct RawDirectory {
  bool bigEndian = false;
  std::vector<uint8_t> entries;  // 12 bytes each
  size_t Count() const { return entries.size() / kTiffEntryBytes; }
};

// The first directory of the TIFF whose header is at start.
bool ReadFirstDirectory(CxFile& file, int64_t start, RawDirectory& directory) {
  uint8_t header[kTiffHeaderBytes];
  TiffStructure tiff;
  // TiffStructure sees only the header, for the byte order and the first directory's offset. The
  // entries come from the stream, so the file is never held in memory whole.
  if (!ReadAt(file, start, header, sizeof header) || !tiff.Open(header, sizeof header))
    return false;
  directory.bigEndian = tiff.BigEndian();
  uint8_t count[2];
  // The offset counts from this TIFF's own header: with start 1000 and a stored offset of 8, the
  // directory is read at 1008.
  const int64_t at = start + tiff.FirstDirectory();
  if (!ReadAt(file, at, count, 2)) return false;
  const uint32_t n = directory.bigEndian ? LoadBe16(count) : LoadLe16(count);
  if (n > kMaxEntries) return false;
  directory.entries.resize(n * kTiffEntryBytes);
  return n == 0 || ReadAt(file, at + 2, directory.entries.data(), directory.entries.size());
}

// Fields of one raw entry.
struct EntryView {
  const uint8_t* p;
  bool bigEndian;
  uint16_t U16(size_t at) const { return bigEndian ? LoadBe16(p + at) : LoadLe16(p + at); }
  uint32_t U32(size_t at) const { return bigEndian ? LoadBe32(p + at) : LoadLe32(p + at); }
  uint16_t Tag() const { return U16(0); }
  uint16_t Type() const { return U16(2); }
  uint32_t Count() const { return U32(4); }
  // The product is taken in 64 bits because a 32-bit count times the type size can exceed 32 bits.
  uint64_t ValueBytes() const { return uint64_t{Count()} * TiffTypeSize(Type()); }
};

// A TIFF field type (BYTE to IFD) and a value: what a damaged directory
// makes of other bytes is neither, and a TIFF reader would refuse it.
bool IsSoundEntry(const EntryView& e) { return TiffTypeSize(e.Type()) > 0 && e.Count() > 0; }

// Writes bytes at the end of the stream, and returns in at their offset from fileStart, which is
// what TIFF offsets count from. TIFF wants directories and values on even offsets, so an end at
// 1001 gets one zero byte and at becomes 1002.
bool Append(CxFile& out, const std::vector<uint8_t>& bytes, uint64_t& at, int64_t fileStart) {
  if (!out.Seek(0, SEEK_END)) return false;
  int64_t end = out.Tell();
  if (end < fileStart) return false;
  if ((end - fileStart) & 1) {
    const uint8_t pad = 0;
    if (out.Write(&pad, 1, 1) != 1) return false;
    ++end;
  }
  at = static_cast<uint64_t>(end - fileStart);
  if (at + bytes.size() > kMaxOffset) return false;
  return bytes.empty() || out.Write(bytes.data(), 1, bytes.size()) == bytes.size();
}

// Moves the image's entries into the file's coordinates: every value
// offset, and the values of the strip or tile offsets, grow by shift. Where
// the shifted strip offsets no longer fit their place, they are appended as
// LONGs.
bool Relocate(CxFile& out, RawDirectory& image, uint64_t shift, int64_t fileStart) {
  for (size_t i = 0; i < image.Count(); ++i) {
    uint8_t* entry = image.entries.data() + i * kTiffEntryBytes;
    const EntryView e{entry, image.bigEndian};
    // Values of up to four bytes lie in the entry itself, where there is no offset to move.
    const bool external = e.ValueBytes() > 4;
    // Strip and tile offsets need two corrections: where their array lies and the file positions
    // it holds.
    if (e.Tag() == kTagStripOffsets || e.Tag() == kTagTileOffsets) {
      const uint32_t n = e.Count();
      const size_t size = TiffTypeSize(e.Type());
      // The bound on n keeps the LONG array at or below 1 GiB (2^28 * 4 bytes).
      if ((e.Type() != kTiffTypeShort && e.Type() != kTiffTypeLong) || n == 0 || n > (1u << 28))
        return false;
      std::vector<uint8_t> values(n * size);
      if (external) {
        // The entry's offset still counts from the image's header here, so the shift is added to
        // find the array in the file.
        if (!ReadAt(out, fileStart + shift + e.U32(8), values.data(), values.size())) return false;
      } else {
        std::copy_n(entry + 8, values.size(), values.begin());
      }
      // SHORT offsets are widened as well, since the shift can push them past 16 bits: 65000 +
      // 1000 = 66000.
      std::vector<uint8_t> longs(n * 4);
      for (uint32_t k = 0; k < n; ++k) {
        const EntryView v{values.data() + k * size, image.bigEndian};
        const uint64_t moved = uint64_t{size == 2 ? v.U16(0) : v.U32(0)} + shift;
        if (moved > kMaxOffset) return false;
        StoreTiff32(longs.data() + k * 4, static_cast<uint32_t>(moved), image.bigEndian);
      }
      StoreTiff16(entry + 2, kTiffTypeLong, image.bigEndian);
      // One LONG fits in the entry. Two SHORTs that were inline become eight bytes and have to be
      // appended, like any longer array; the old array stays in the file with nothing pointing to
      // it.
      if (n == 1) {
        std::copy_n(longs.begin(), 4, entry + 8);
      } else {
        uint64_t at = 0;
        if (!Append(out, longs, at, fileStart)) return false;
        StoreTiff32(entry + 8, static_cast<uint32_t>(at), image.bigEndian);
      }
    } else if (external) {
      const uint64_t moved = uint64_t{e.U32(8)} + shift;
      if (moved > kMaxOffset) return false;
      StoreTiff32(entry + 8, static_cast<uint32_t>(moved), image.bigEndian);
    }
  }
  return true;
}

}  // namespace

bool IsWritableExifBlock(const std::vector<uint8_t>& exif) {
  TiffStructure tiff;
  return tiff.Open(exif.data(), exif.size());
}

// The byte order mark is "MM" or "II", so the first byte decides; an empty block counts as
// little-endian.
bool ExifBlockIsBigEndian(const std::vector<uint8_t>& exif) {
  return !exif.empty() && exif[0] == 'M';
}

bool WriteExifPrefix(CxFile& out, const std::vector<uint8_t>& exif) {
  const uint8_t pad = 0;
  return out.Write(exif.data(), 1, exif.size()) == exif.size() &&
         ((exif.size() & 1) == 0 || out.Write(&pad, 1, 1) == 1);
}

bool MergeExifDirectory(CxFile& out, int64_t fileStart, int64_t imageStart, ExifTags tags) {
  RawDirectory exif, image;
  // Relocate comes last because it is the first step that writes: a mismatch in byte order is
  // found before anything is appended. It changes only the entries in memory and appends new
  // arrays, so the image's own directory stays as written and a repeated call can start from it
  // again.
  if (imageStart < fileStart || !ReadFirstDirectory(out, fileStart, exif) ||
      !ReadFirstDirectory(out, imageStart, image) || exif.bigEndian != image.bigEndian ||
      !Relocate(out, image, static_cast<uint64_t>(imageStart - fileStart), fileStart))
    return false;

  // The image's tags describe its pixels and win; the block adds the rest.
  std::vector<std::vector<uint8_t>> merged;
  std::vector<uint16_t> imageTags;
  for (size_t i = 0; i < image.Count(); ++i) {
    const auto begin = image.entries.begin() + static_cast<std::ptrdiff_t>(i * kTiffEntryBytes);
    merged.emplace_back(begin, begin + kTiffEntryBytes);
    imageTags.push_back(EntryView{merged.back().data(), image.bigEndian}.Tag());
  }
  for (size_t i = 0; i < exif.Count(); ++i) {
    const uint8_t* p = exif.entries.data() + i * kTiffEntryBytes;
    const EntryView e{p, exif.bigEndian};
    // These two entries are taken even with Pointers, as the EXIF and GPS directories can be
    // reached only through them. On a repeated call they are found in the directory merged before,
    // to which the header then points.
    const bool pointer = e.Tag() == kTagExifIfd || e.Tag() == kTagGpsIfd;
    if ((tags == ExifTags::All || pointer) && IsSoundEntry(e) &&
        std::find(imageTags.begin(), imageTags.end(), e.Tag()) == imageTags.end())
      merged.emplace_back(p, p + kTiffEntryBytes);
  }
  // TIFF requires entries in ascending tag order. Both sources have the same byte order by now, so
  // one flag reads them all.
  std::stable_sort(merged.begin(), merged.end(), [&](const auto& a, const auto& b) {
    return EntryView{a.data(), exif.bigEndian}.Tag() < EntryView{b.data(), exif.bigEndian}.Tag();
  });

  // Two bytes of count, the entries, and four zero bytes as the next pointer, which ends the chain
  // here: 20 entries make 2 + 240 + 4 = 246 bytes.
  std::vector<uint8_t> directory(2 + merged.size() * kTiffEntryBytes + 4, 0);
  StoreTiff16(directory.data(), static_cast<uint16_t>(merged.size()), exif.bigEndian);
  for (size_t i = 0; i < merged.size(); ++i)
    std::copy(merged[i].begin(), merged[i].end(), directory.begin() + 2 + i * kTiffEntryBytes);
  uint64_t at = 0;
  if (!Append(out, directory, at, fileStart)) return false;
  uint8_t offset[4];
  StoreTiff32(offset, static_cast<uint32_t>(at), exif.bigEndian);
  // Bytes 4 to 7 of the header hold the first directory's offset. They are patched only once the
  // directory is written, so a failed append leaves the header pointing to the earlier one. The
  // stream is left at its end.
  return out.Seek(fileStart + 4, SEEK_SET) && out.Write(offset, 1, 4) == 4 && out.Seek(0, SEEK_END);
}
