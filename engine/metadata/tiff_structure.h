#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A classic TIFF structure in memory (TIFF 6.0, section 2): the header, the
// directories (IFDs) and their 12-byte entries, in the structure's own byte
// order. Every read is checked against the bytes given, so damaged offsets
// read as missing data, never past the end. The EXIF block of a JPEG APP1
// segment or a PNG eXIf chunk is such a structure; so is a TIFF file.
//
// Offsets count from the first byte of the header, as TIFF's own offsets do.

inline constexpr uint16_t kTiffTypeByte = 1;
inline constexpr uint16_t kTiffTypeAscii = 2;
inline constexpr uint16_t kTiffTypeShort = 3;
inline constexpr uint16_t kTiffTypeLong = 4;
inline constexpr uint16_t kTiffTypeUndefined = 7;

inline constexpr size_t kTiffHeaderBytes = 8;
inline constexpr size_t kTiffEntryBytes = 12;

// Tags of the directories that EXIF adds to a TIFF structure.
inline constexpr uint16_t kTagExifIfd = 0x8769;
inline constexpr uint16_t kTagGpsIfd = 0x8825;
inline constexpr uint16_t kTagInteropIfd = 0xA005;
inline constexpr uint16_t kTagMakerNote = 0x927C;

// The size in bytes of one value of a TIFF field type; 0 for unknown types.
uint32_t TiffTypeSize(uint16_t type);

struct TiffEntry {
  size_t at = 0;  // offset of the entry itself
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  uint64_t valueBytes = 0;  // count * size of the type; 0 for unknown types
  // Where the value lies: inside the entry when it fits four bytes, else at
  // the offset the entry holds.
  uint64_t valueAt = 0;
};

struct TiffDirectory {
  size_t at = 0;  // offset of the entry count
  std::vector<TiffEntry> entries;
  // False when the end of the data cut the entry table or the next-directory
  // field short: entries holds those that fit, and there is no next.
  bool complete = false;
  size_t nextAt = 0;  // offset of the next-directory field
  uint32_t next = 0;  // the next directory's offset, 0 for none
  const TiffEntry* Find(uint16_t tag) const;
};

class TiffStructure {
 public:
  // False unless data starts with a classic TIFF header ("II" or "MM", 42).
  bool Open(const uint8_t* data, size_t size);

  const uint8_t* Data() const { return m_data; }
  size_t Size() const { return m_size; }
  bool BigEndian() const { return m_bigEndian; }
  uint32_t FirstDirectory() const { return U32(4); }

  // Fields in the structure's byte order; the caller has checked Holds.
  uint16_t U16(size_t at) const;
  uint32_t U32(size_t at) const;
  bool Holds(uint64_t at, uint64_t bytes) const { return at <= m_size && bytes <= m_size - at; }
  // True when the entry's whole value lies inside the structure.
  bool HoldsValue(const TiffEntry& entry) const {
    return entry.valueBytes > 0 && Holds(entry.valueAt, entry.valueBytes);
  }

  // The directory at offset; false when not even its entry count fits.
  bool ReadDirectory(uint64_t offset, TiffDirectory& directory) const;
  // The directory that the entry with tag in parent points to.
  bool ReadSubDirectory(const TiffDirectory& parent, uint16_t tag, TiffDirectory& directory) const;
  // The first value of a SHORT or LONG entry; 0 for other types.
  uint32_t UnsignedValue(const TiffEntry& entry) const;

 private:
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  bool m_bigEndian = false;
};

// Field writes in a byte order, for editing a structure in place.
void StoreTiff16(uint8_t* p, uint16_t v, bool bigEndian);
void StoreTiff32(uint8_t* p, uint32_t v, bool bigEndian);
