#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "metadata/metadata_report.h"

struct MetadataUpdate;

// The EXIF block of an output, made from the source's over exiv2.
//
// The source block is edited where it lies whenever exiv2 can (its
// "non-intrusive" writing): the orientation and pixel size are patched in
// place, the thumbnail is cut out and the tags that described the source's
// storage are removed without moving any other value. A maker note then
// stays byte for byte at the offset its own offsets were written for. When
// the block has to be built anew (a value no longer fits, a tag must be
// added, the source was a TIFF), a maker note goes along only if it is still
// intact in the new block: exiv2's own maker-note code rewrote it with the
// same values, or it kept its offset. Otherwise it is dropped whole, and so
// is one in which exiv2 found damage; never is one written damaged.

struct ExifSource {
  const std::vector<uint8_t>* block = nullptr;
  // The block is the source file's own (a JPEG APP1 segment, a PNG eXIf
  // chunk), so a maker note sits where its writer put it.
  bool asStored = false;
};

// The block for an output that holds at most limit bytes of EXIF; empty
// when nothing of it can go. Runs under the exiv2 lock; the notes say what
// happened to the EXIF, its maker note and its thumbnail.
std::vector<uint8_t> PrepareExifBlock(const ExifSource& source, const MetadataUpdate& update,
                                      size_t limit, MetadataReport& report);

// Makes a block from the EXIF tags of a TIFF file (which has no block of its
// own): the tags that describe the file's storage and its other images are
// left out, and so is a maker note that cannot stay intact. Runs under the
// exiv2 lock.
std::vector<uint8_t> ExifBlockFromTiff(const uint8_t* data, size_t size, MetadataReport& report);
