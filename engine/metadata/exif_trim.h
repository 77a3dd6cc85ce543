#pragma once

#include <cstdint>
#include <vector>

// Edits of an EXIF block (a TIFF structure, tiff_structure.h) that move no
// value: every value keeps its offset, so a maker note whose offsets point
// into the block still finds its data afterwards.

// Unlinks the second directory (IFD1, the thumbnail) from the first and
// removes the thumbnail's bytes: cut off when they end the block, zeroed
// otherwise. True when there was a thumbnail directory.
bool DetachThumbnail(std::vector<uint8_t>& block);

// Removes from the first directory the entries whose tags drop names,
// shifting the later entries down; returns how many were removed.
int DropFirstDirectoryEntries(std::vector<uint8_t>& block, bool (*drop)(uint16_t tag));

// Where the maker note (tag 0x927C of the EXIF directory) lies; bytes 0
// when there is none or it does not fit the block.
struct MakerNoteSpan {
  uint64_t at = 0;
  uint64_t bytes = 0;
  uint64_t entryAt = 0;  // the directory entry that points to it
};
MakerNoteSpan FindMakerNote(const std::vector<uint8_t>& block);
