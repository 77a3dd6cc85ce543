#include "pixels/nearest_colour.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kCellBits = 4;                // cells per channel: 2^kCellBits
constexpr int kCellShift = 8 - kCellBits;   // channel value to cell
constexpr int kCellSize = 1 << kCellShift;  // channel values per cell

int Square(int v) { return v * v; }

// Smallest and largest squared distance along one axis from value v to the
// interval [lo, lo + kCellSize - 1].
void AxisDistances(int v, int lo, int& nearest, int& farthest) {
  const int hi = lo + kCellSize - 1;
  nearest = v < lo ? Square(lo - v) : v > hi ? Square(v - hi) : 0;
  farthest = std::max(Square(v - lo), Square(v - hi));
}

}  // namespace

NearestColour::NearestColour(const RgbQuad* palette, uint32_t count, int32_t excluded)
    : m_cells(1u << (3 * kCellBits)) {
  count = std::min<uint32_t>(count, 256);
  for (uint32_t i = 0; i < count; ++i) {
    if (static_cast<int32_t>(i) == excluded && count > 1) continue;
    const Entry e{palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue,
                  static_cast<uint8_t>(i)};
    // A repeated colour never wins (the lower index does), and a palette
    // padded with one colour would otherwise make every lookup walk it all.
    const bool repeated = std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& k) {
      return k.r == e.r && k.g == e.g && k.b == e.b;
    });
    if (!repeated) m_entries.push_back(e);
  }
  if (m_entries.empty()) m_entries.push_back({0, 0, 0, 0});
}

void NearestColour::ListCandidates(uint32_t cellIndex) {
  constexpr uint32_t kMask = (1u << kCellBits) - 1;
  const int r0 = static_cast<int>(cellIndex >> (2 * kCellBits)) << kCellShift;
  const int g0 = static_cast<int>((cellIndex >> kCellBits) & kMask) << kCellShift;
  const int b0 = static_cast<int>(cellIndex & kMask) << kCellShift;
  std::vector<int> nearest(m_entries.size());
  int bound = INT_MAX;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const Entry& e = m_entries[i];
    int nr, fr, ng, fg, nb, fb;
    AxisDistances(e.r, r0, nr, fr);
    AxisDistances(e.g, g0, ng, fg);
    AxisDistances(e.b, b0, nb, fb);
    nearest[i] = nr + ng + nb;
    bound = std::min(bound, fr + fg + fb);
  }
  Cell& cell = m_cells[cellIndex];
  cell.first = static_cast<uint32_t>(m_pool.size());
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (nearest[i] <= bound) {
      const Entry& e = m_entries[i];
      m_pool.push_back({nearest[i] << 8, static_cast<uint8_t>(e.r), static_cast<uint8_t>(e.g),
                        static_cast<uint8_t>(e.b), e.index});
    }
  cell.count = static_cast<uint32_t>(m_pool.size()) - cell.first;
  std::stable_sort(m_pool.begin() + cell.first, m_pool.end(),
                   [](const Candidate& a, const Candidate& b) { return a.boundKey < b.boundKey; });
}

uint8_t NearestColour::Find(uint8_t red, uint8_t green, uint8_t blue) {
  const uint32_t cellIndex = (static_cast<uint32_t>(red >> kCellShift) << (2 * kCellBits)) |
                             (static_cast<uint32_t>(green >> kCellShift) << kCellBits) |
                             static_cast<uint32_t>(blue >> kCellShift);
  if (m_cells[cellIndex].count == 0) ListCandidates(cellIndex);
  const Cell& cell = m_cells[cellIndex];
  const Candidate* list = m_pool.data() + cell.first;
  const auto key = [&](const Candidate& c) {
    return ((Square(c.r - red) + Square(c.g - green) + Square(c.b - blue)) << 8) | c.index;
  };
  int best = INT_MAX;
  // The walk ends at the first candidate that cannot beat the best key.
  for (uint32_t k = 0; k < cell.count && list[k].boundKey <= best; ++k)
    best = std::min(best, key(list[k]));
  return static_cast<uint8_t>(best & 0xFF);
}
