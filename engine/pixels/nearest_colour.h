#pragma once

#include <cstdint>
#include <vector>

#include "image/dib_types.h"

// Finds the palette entry nearest to a colour (squared distance in RGB; the
// lowest index on a tie) without scanning the whole palette per pixel. The
// colour cube is cut into 16 x 16 x 16 cells; the first lookup in a cell
// lists the entries that can be nearest to any colour inside it (those whose
// distance to the cell is at most the smallest farthest-corner distance),
// ordered by that distance. A lookup walks its cell's list and stops at the
// first entry that cannot come closer than the best so far. One object
// serves one thread.
class NearestColour {
 public:
  // Chooses among entries [0, count) of palette, leaving out excluded (-1:
  // none) unless it is the only one. May throw std::bad_alloc.
  NearestColour(const RgbQuad* palette, uint32_t count, int32_t excluded = -1);

  uint8_t Find(uint8_t red, uint8_t green, uint8_t blue);

 private:
  struct Entry {
    int r, g, b;
    uint8_t index;
  };
  struct Cell {
    uint32_t first = 0;  // in m_pool
    uint32_t count = 0;  // 0: not listed yet
  };
  // An entry as a cell lists it. Distances are compared as distance * 256
  // + index, so the smaller key is the nearer entry, or the lower index on a
  // tie.
  struct Candidate {
    int32_t boundKey;  // the key of the entry's distance to the cell, index 0
    uint8_t r, g, b;
    uint8_t index;
  };
  void ListCandidates(uint32_t cellIndex);

  std::vector<Entry> m_entries;
  std::vector<Cell> m_cells;
  std::vector<Candidate> m_pool;  // the candidate lists of all listed cells
};
