#include "gif_frame_quantiser.h"

#include <algorithm>

#include "palette_builder.h"

namespace {

// One frame on its way to a palette: a copy whose alpha plane marks exactly
// the transparent pixels (0) and the rest (255), as BuildPalette reads it.
struct WorkFrame {
  CxImage image;
  bool anyTransparent = false;
  bool anyOpaque = false;
  RgbQuad transColor;
};

WorkFrame PrepareFrame(const CxImage& frame) {
  WorkFrame work;
  work.image = frame;
  work.transColor = frame.GetTransColor();
  work.transColor.rgbReserved = 0;
  const bool byColour = frame.GetTransIndex() >= 0;
  work.image.AlphaCreate();
  for (uint32_t y = 0; y < frame.GetHeight(); ++y) {
    uint8_t* alpha = work.image.AlphaScanLine(y);
    const uint8_t* source = frame.AlphaScanLine(y);
    const uint8_t* bgr = frame.ScanLine(y);
    for (uint32_t x = 0; x < frame.GetWidth(); ++x) {
      const bool clear = (source && source[x] < 128) ||
                         (byColour && bgr[3 * x] == work.transColor.rgbBlue &&
                          bgr[3 * x + 1] == work.transColor.rgbGreen &&
                          bgr[3 * x + 2] == work.transColor.rgbRed);
      alpha[x] = clear ? 0 : 255;
      (clear ? work.anyTransparent : work.anyOpaque) = true;
    }
  }
  return work;
}

uint32_t PowerOfTwoAtLeast(uint32_t n) {
  uint32_t size = 2;
  while (size < n) size *= 2;
  return size;
}

// Quantises frames that share one palette.
bool QuantiseGroup(std::vector<WorkFrame>& group, std::vector<QuantisedFrame>& out) {
  bool anyTransparent = false, anyOpaque = false;
  std::vector<const CxImage*> images;
  for (const WorkFrame& w : group) {
    anyTransparent |= w.anyTransparent;
    anyOpaque |= w.anyOpaque;
    images.push_back(&w.image);
  }
  // One index stays free for the transparent pixels.
  const uint32_t maxColors = anyTransparent ? 255 : 256;
  std::vector<RgbQuad> colours = BuildPalette(images.data(), images.size(), maxColors);
  if (colours.size() > maxColors) colours.resize(maxColors);
  if (colours.empty()) {
    if (anyOpaque) return false;
    colours.push_back(RgbQuad{});  // every pixel is transparent
  }
  const auto count = static_cast<uint32_t>(colours.size());
  const int32_t transIndex = anyTransparent ? static_cast<int32_t>(count) : -1;

  // DecreaseBpp maps onto all 256 entries: the unused ones repeat entry 0,
  // and pixels that land on them are moved to entry 0 afterwards.
  std::vector<RgbQuad> mapping(256, colours[0]);
  std::copy(colours.begin(), colours.end(), mapping.begin());

  std::vector<RgbQuad> table(PowerOfTwoAtLeast(count + (anyTransparent ? 1 : 0)), RgbQuad{});
  std::copy(colours.begin(), colours.end(), table.begin());
  for (RgbQuad& c : table) c.rgbReserved = 0;
  // The transparent entry shows the first transparent frame's colour; a frame
  // whose transparent colour differs gets a table of its own with its colour.
  if (anyTransparent) {
    const auto firstClear = std::find_if(group.begin(), group.end(),
                                         [](const WorkFrame& w) { return w.anyTransparent; });
    table[count] = firstClear->transColor;
  }

  for (WorkFrame& w : group) {
    QuantisedFrame q;
    q.indices = w.image;
    q.indices.AlphaDelete();
    if (!q.indices.DecreaseBpp(8, true, mapping.data()) || q.indices.GetBpp() != 8 ||
        q.indices.GetWidth() != w.image.GetWidth() || q.indices.GetHeight() != w.image.GetHeight())
      return false;
    for (uint32_t y = 0; y < w.image.GetHeight(); ++y) {
      uint8_t* row = q.indices.ScanLine(y);
      const uint8_t* alpha = w.image.AlphaScanLine(y);
      for (uint32_t x = 0; x < w.image.GetWidth(); ++x) {
        if (alpha[x] == 0)
          row[x] = static_cast<uint8_t>(transIndex);
        else if (row[x] >= count)
          row[x] = 0;
      }
    }
    w.image.Destroy();  // its part is done; keeps the peak memory down
    q.table = table;
    if (w.anyTransparent) q.table[count] = w.transColor;
    q.transIndex = w.anyTransparent ? transIndex : -1;
    out.push_back(std::move(q));
  }
  return true;
}

}  // namespace

bool QuantiseFrames(const std::vector<const CxImage*>& frames, bool sharedPalette,
                    std::vector<QuantisedFrame>& out) {
  out.clear();
  std::vector<WorkFrame> work;
  for (const CxImage* frame : frames) {
    if (!frame || frame->GetBpp() != 24) return false;
    work.push_back(PrepareFrame(*frame));
    if (!sharedPalette) {
      if (!QuantiseGroup(work, out)) return false;
      work.clear();
    }
  }
  return work.empty() || QuantiseGroup(work, out);
}
