/*
 * Finds the palette entry with the smallest squared RGB distance to a colour, comparing only
 * entries that can win near it. The colour cube is cut into 4096 cells of 16 x 16 x 16 colours.
 * The first Find in a cell has ListCandidates append that cell's list to a shared pool, and later
 * calls reuse it, so even a lookup can change the object.
 */
#include "nearest_colour.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kCellBits = 4;
constexpr int kCellSize = 1 << kCellBits;

int Square(int v) { return v * v; }

// Smallest and largest squared distance along one axis from value v to the
// interval [lo, lo + kCellSize - 1].
void AxisDistances(int v, int lo, int& nearest, int& farthest) {
  const int hi = lo + kCellSize - 1;
  // For v = 20 and lo = 32, hi is 47, so nearest is 12 * 12 = 144 and farthest 27 * 27 = 729.
  nearest = v < lo ? Square(lo - v) : v > hi ? Square(v - hi) : 0;
  farthest = std::max(Square(v - lo), Square(v - hi));
}

}  // namespace

NearestColour::NearestColour(const RgbQuad* palette, uint32_t count, int32_t excluded)
    : m_cells(1u << (3 * kCellBits)) {
  count = std::min<uint32_t>(count, 256);
  for (uint32_t i = 0; i < count; ++i) {
    if (static_cast<int32_t>(i) == excluded && count > 1) continue;
    m_entries.push_back({palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue,
                         static_cast<uint8_t>(i)});
  }
  // A stand-by black entry with index 0 keeps every candidate list non-empty.
  if (m_entries.empty()) m_entries.push_back({0, 0, 0, 0});
}

void NearestColour::ListCandidates(uint32_t cellIndex) {
  const int r0 = static_cast<int>(cellIndex >> (2 * kCellBits)) << kCellBits;
  const int g0 = static_cast<int>((cellIndex >> kCellBits) & (kCellSize - 1)) << kCellBits;
  const int b0 = static_cast<int>(cellIndex & (kCellSize - 1)) << kCellBits;
  std::vector<int> nearest(m_entries.size());
  int bound = INT_MAX;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const Entry& e = m_entries[i];
    int nr, fr, ng, fg, nb, fb;
    AxisDistances(e.r, r0, nr, fr);
    AxisDistances(e.g, g0, ng, fg);
    AxisDistances(e.b, b0, nb, fb);
    nearest[i] = nr + ng + nb;
    // Some entry lies within bound of every colour in the cell, so one whose nearest distance
    // exceeds bound cannot win there.
    bound = std::min(bound, fr + fg + fb);
  }
  Cell& cell = m_cells[cellIndex];
  // An offset, not a pointer, because the pool may move as it grows.
  cell.first = static_cast<uint32_t>(m_pool.size());
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (nearest[i] <= bound) m_pool.push_back(static_cast<uint8_t>(i));
  cell.count = static_cast<uint32_t>(m_pool.size()) - cell.first;
}

uint8_t NearestColour::Find(uint8_t red, uint8_t green, uint8_t blue) {
  const uint32_t cellIndex = (static_cast<uint32_t>(red >> (8 - kCellBits)) << (2 * kCellBits)) |
                             (static_cast<uint32_t>(green >> (8 - kCellBits)) << kCellBits) |
                             static_cast<uint32_t>(blue >> (8 - kCellBits));
  // A count of 0 means not listed yet: the entry that set bound always passes its own test.
  if (m_cells[cellIndex].count == 0) ListCandidates(cellIndex);
  const Cell& cell = m_cells[cellIndex];
  const uint8_t* list = m_pool.data() + cell.first;
  int best = INT_MAX;
  uint8_t bestIndex = 0;
  // Lists are in palette order, so a strict comparison keeps the lowest index.
  for (uint32_t k = 0; k < cell.count; ++k) {
    const Entry& e = m_entries[list[k]];
    const int d = Square(e.r - red) + Square(e.g - green) + Square(e.b - blue);
    if (d < best) {
      best = d;
      bestIndex = e.index;
    }
  }
  return bestIndex;
}
