// Palette building: the exact colours when there are few enough, otherwise
// median cut over a histogram of 5 bits per channel.
#include "pixels/palette_builder.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "image/cx_image.h"
#include "image/pixel_rows.h"

namespace {

constexpr int kBits = 5;
constexpr uint32_t kBins = 1u << (3 * kBits);

uint32_t Pack(uint8_t r, uint8_t g, uint8_t b) {
  return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

RgbQuad Unpack(uint32_t c) {
  return RgbQuad{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                 static_cast<uint8_t>(c >> 16), 0};
}

// Calls visit(r, g, b) for every pixel with alpha >= 128 (the alpha plane,
// and the transparent index or colour) of every image; stops early when
// visit returns false.
template <class Visit>
void ForEachOpaquePixel(const CxImage* const* images, size_t count, Visit&& visit) {
  std::vector<uint8_t> row;
  for (size_t i = 0; i < count; ++i) {
    const CxImage* image = images[i];
    if (!image || !image->IsValid()) continue;
    RowReader reader(*image);
    row.resize(4 * static_cast<size_t>(image->GetWidth()));
    for (uint32_t y = 0; y < image->GetHeight(); ++y) {
      reader.Bgra(y, row.data());
      for (size_t p = 0; p < row.size(); p += 4)
        if (row[p + 3] >= 128 && !visit(row[p + 2], row[p + 1], row[p])) return;
    }
  }
}

// The distinct colours in first-seen order, or false when there are more
// than limit of them. An open-addressing set of packed colours.
bool DistinctColours(const CxImage* const* images, size_t count, uint32_t limit,
                     std::vector<RgbQuad>& out) {
  constexpr uint32_t kSlots = 1024;  // more than twice the largest limit, 256
  constexpr uint32_t kEmpty = 0xFFFFFFFF;
  std::vector<uint32_t> slots(kSlots, kEmpty);
  bool fits = true;
  ForEachOpaquePixel(images, count, [&](uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t c = Pack(r, g, b);
    uint32_t s = (c * 2654435761u) >> 22;
    while (slots[s] != kEmpty && slots[s] != c) s = (s + 1) & (kSlots - 1);
    if (slots[s] == c) return true;
    if (out.size() == limit) {
      fits = false;
      return false;
    }
    slots[s] = c;
    out.push_back(Unpack(c));
    return true;
  });
  return fits;
}

struct Bin {
  uint64_t count = 0;
  uint64_t sum[3] = {};  // red, green, blue
};

double Mean(const Bin& bin, int c) { return static_cast<double>(bin.sum[c]) / bin.count; }

// A box of histogram bins: positions [begin, end) of the list of bins in use.
struct Box {
  size_t begin, end;
  uint64_t count;
  double error;  // squared distance of the bin means to the box mean, by count
  int axis;      // the channel of widest spread, to split along
};

Box MakeBox(const std::vector<Bin>& bins, const std::vector<uint32_t>& used, size_t begin,
            size_t end) {
  Box box{begin, end, 0, 0, 0};
  double sum[3] = {};
  for (size_t i = begin; i < end; ++i) {
    const Bin& b = bins[used[i]];
    box.count += b.count;
    for (int c = 0; c < 3; ++c) sum[c] += static_cast<double>(b.sum[c]);
  }
  double spread[3] = {};
  for (size_t i = begin; i < end; ++i) {
    const Bin& b = bins[used[i]];
    for (int c = 0; c < 3; ++c) {
      const double d = Mean(b, c) - sum[c] / box.count;
      spread[c] += d * d * static_cast<double>(b.count);
    }
  }
  box.error = spread[0] + spread[1] + spread[2];
  box.axis = static_cast<int>(std::max_element(spread, spread + 3) - spread);
  return box;
}

// Splits a box of two or more bins at the median pixel along its axis.
void Split(const std::vector<Bin>& bins, std::vector<uint32_t>& used, const Box& box, Box& low,
           Box& high) {
  std::sort(used.begin() + static_cast<ptrdiff_t>(box.begin),
            used.begin() + static_cast<ptrdiff_t>(box.end), [&](uint32_t a, uint32_t b) {
              return Mean(bins[a], box.axis) < Mean(bins[b], box.axis);
            });
  uint64_t seen = 0;
  size_t cut = box.begin;
  while (cut < box.end - 1 && seen + bins[used[cut]].count <= box.count / 2)
    seen += bins[used[cut++]].count;
  if (cut == box.begin) ++cut;  // one bin may hold more than half the pixels
  low = MakeBox(bins, used, box.begin, cut);
  high = MakeBox(bins, used, cut, box.end);
}

std::vector<RgbQuad> MedianCut(const CxImage* const* images, size_t count, uint32_t maxColors) {
  std::vector<Bin> bins(kBins);
  ForEachOpaquePixel(images, count, [&](uint8_t r, uint8_t g, uint8_t b) {
    Bin& bin = bins[(uint32_t{r} >> (8 - kBits) << (2 * kBits)) |
                    (uint32_t{g} >> (8 - kBits) << kBits) | (uint32_t{b} >> (8 - kBits))];
    ++bin.count;
    bin.sum[0] += r;
    bin.sum[1] += g;
    bin.sum[2] += b;
    return true;
  });
  std::vector<uint32_t> used;
  for (uint32_t i = 0; i < kBins; ++i)
    if (bins[i].count) used.push_back(i);
  if (used.empty()) return {};

  std::vector<Box> boxes{MakeBox(bins, used, 0, used.size())};
  while (boxes.size() < maxColors) {
    // Split the box with the largest error that can still be split.
    auto worst = boxes.end();
    for (auto it = boxes.begin(); it != boxes.end(); ++it)
      if (it->end - it->begin > 1 && (worst == boxes.end() || it->error > worst->error)) worst = it;
    if (worst == boxes.end()) break;
    Box low{}, high{};
    Split(bins, used, *worst, low, high);
    *worst = low;
    boxes.push_back(high);
  }

  std::vector<RgbQuad> palette;
  for (const Box& box : boxes) {
    uint64_t sum[3] = {};
    for (size_t i = box.begin; i < box.end; ++i)
      for (int c = 0; c < 3; ++c) sum[c] += bins[used[i]].sum[c];
    const auto mean = [&](int c) {
      return static_cast<uint8_t>((sum[c] + box.count / 2) / box.count);
    };
    palette.push_back(RgbQuad{mean(2), mean(1), mean(0), 0});
  }
  return palette;
}

}  // namespace

std::vector<RgbQuad> BuildPalette(const CxImage* const* images, size_t count, uint32_t maxColors) {
  maxColors = std::min<uint32_t>(maxColors, 256);
  if (!images || maxColors == 0) return {};
  try {
    std::vector<RgbQuad> exact;
    if (DistinctColours(images, count, maxColors, exact)) return exact;
    return MedianCut(images, count, maxColors);
  } catch (const std::bad_alloc&) {
    return {};
  }
}
