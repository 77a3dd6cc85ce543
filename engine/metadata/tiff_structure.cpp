/*
 * Reads a TIFF header, its directories and their entries from bytes the caller owns, and writes
 * 16- and 32-bit fields in either byte order. Open must succeed first, as it sets the bytes, size
 * and byte order that the reading members use. ReadDirectory lists a directory's entries without
 * reading their values; UnsignedValue fetches a value on request, and ReadSubDirectory joins the
 * two to follow a pointer entry. The bytes are not copied, so they must stay in place while the
 * structure is used.
 */
#include "metadata/tiff_structure.h"

#include <algorithm>

#include "byte_order.h"

uint32_t TiffTypeSize(uint16_t type) {
  switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
      return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
      return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
    case 13:  // IFD
      return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
      return 8;
    // Size 0 makes valueBytes 0, which HoldsValue rejects, so an entry of unknown type is listed
    // but has no readable value.
    default: return 0;
  }
}

// The pointer goes into entries and is valid until that vector changes; of duplicate tags the
// first wins.
const TiffEntry* TiffDirectory::Find(uint16_t tag) const {
  for (const TiffEntry& entry : entries)
    if (entry.tag == tag) return &entry;
  return nullptr;
}

bool TiffStructure::Open(const uint8_t* data, size_t size) {
  m_data = data;
  m_size = data ? size : 0;
  if (m_size < kTiffHeaderBytes) return false;
  if (data[0] == 'M' && data[1] == 'M') {
    m_bigEndian = true;
  } else if (data[0] == 'I' && data[1] == 'I') {
    m_bigEndian = false;
  } else {
    return false;
  }
  return U16(2) == 42;
}

uint16_t TiffStructure::U16(size_t at) const {
  return m_bigEndian ? LoadBe16(m_data + at) : LoadLe16(m_data + at);
}

uint32_t TiffStructure::U32(size_t at) const {
  return m_bigEndian ? LoadBe32(m_data + at) : LoadLe32(m_data + at);
}

bool TiffStructure::ReadDirectory(uint64_t offset, TiffDirectory& directory) const {
  directory = TiffDirectory{};
  if (offset < kTiffHeaderBytes || !Holds(offset, 2)) return false;
  const uint32_t declared = U16(static_cast<size_t>(offset));
  // A table cut short by the end of the data keeps the entries that fit.
  const uint64_t fit = (m_size - offset - 2) / kTiffEntryBytes;
  const auto count = static_cast<uint32_t>(std::min<uint64_t>(declared, fit));
  directory.at = static_cast<size_t>(offset);
  // Four more bytes must fit after the table, for the next-directory offset.
  directory.complete =
      count == declared && Holds(offset + 2, uint64_t{count} * kTiffEntryBytes + 4);
  directory.entries.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    TiffEntry& e = directory.entries[i];
    e.at = directory.at + 2 + i * kTiffEntryBytes;
    e.tag = U16(e.at);
    e.type = U16(e.at + 2);
    e.count = U32(e.at + 4);
    e.valueBytes = uint64_t{e.count} * TiffTypeSize(e.type);
    // Two SHORTs are 4 bytes and lie in the entry at e.at + 8; three are 6 bytes, so those four
    // bytes hold their offset instead.
    e.valueAt = e.valueBytes <= 4 ? e.at + 8 : U32(e.at + 8);
  }
  directory.nextAt = directory.at + 2 + count * kTiffEntryBytes;
  directory.next = directory.complete ? U32(directory.nextAt) : 0;
  return true;
}

bool TiffStructure::ReadSubDirectory(const TiffDirectory& parent, uint16_t tag,
                                     TiffDirectory& directory) const {
  const TiffEntry* pointer = parent.Find(tag);
  if (!pointer || pointer->count != 1) return false;
  const uint32_t offset = UnsignedValue(*pointer);
  // A wrong type or unreadable value gives offset 0, which ReadDirectory refuses as lying inside
  // the header; a pointer back to the parent itself is refused here.
  return offset != parent.at && ReadDirectory(offset, directory);
}

uint32_t TiffStructure::UnsignedValue(const TiffEntry& entry) const {
  if (entry.count == 0 || !HoldsValue(entry)) return 0;
  const auto at = static_cast<size_t>(entry.valueAt);
  if (entry.type == kTiffTypeShort) return U16(at);
  if (entry.type == kTiffTypeLong || entry.type == 13) return U32(at);
  return 0;
}

void StoreTiff16(uint8_t* p, uint16_t v, bool bigEndian) {
  if (!bigEndian) return StoreLe16(p, v);
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

void StoreTiff32(uint8_t* p, uint32_t v, bool bigEndian) {
  if (!bigEndian) return StoreLe32(p, v);
  StoreTiff16(p, static_cast<uint16_t>(v >> 16), true);
  StoreTiff16(p + 2, static_cast<uint16_t>(v), true);
}
