#pragma once

#include <cstdint>
#include <vector>

#include "io/cx_file.h"

// An EXIF block written into a TIFF file as the file's own tags.
//
// EXIF is itself a TIFF structure: its first directory holds the camera's
// IFD0 tags (make, model, orientation, ...) and points to the EXIF and GPS
// directories and through them to the maker note, all by offsets from the
// block's header. Written at the start of the TIFF, the block's header is
// the file's header and every one of those offsets holds in the file as it
// stands, a maker note's own included. The image written after the block
// (by libtiff, whose offsets count from where it started) is then moved
// into the block's coordinates, and one directory made of both: the
// image's tags, and the block's IFD0 tags that the image does not set.
//
//   WriteExifPrefix      before the image: the block, padded to an even
//                        length; the image starts where the stream is then.
//   MergeExifDirectory   after the image is complete: appends the merged
//                        directory and points the file's header to it.
//
// Both need a stream that can seek, and the second one to read back what
// the image wrote. The image must be a classic TIFF in the block's byte
// order (ExifBlockIsBigEndian).

// True when the block is a classic TIFF structure (and so can be written).
bool IsWritableExifBlock(const std::vector<uint8_t>& exif);
bool ExifBlockIsBigEndian(const std::vector<uint8_t>& exif);

bool WriteExifPrefix(CxFile& out, const std::vector<uint8_t>& exif);

// fileStart: where the block was written; imageStart: where the image's
// header is. The block's IFD0 tags go in as they are, or with Pointers only
// those to the EXIF and GPS directories (for a block whose tags make the
// file's directory unreadable: a second call writes the directory anew).
// False when the image cannot be read back or the file would outgrow 32-bit
// offsets.
enum class ExifTags { All, Pointers };
bool MergeExifDirectory(CxFile& out, int64_t fileStart, int64_t imageStart, ExifTags tags);
