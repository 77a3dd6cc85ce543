#include "pixels/gif_frame_quantiser.h"

#include <algorithm>

#include "codecs/gif_writer.h"
#include "pixels/palette_builder.h"

namespace {

// One 24-bit frame on its way to a palette. BuildPalette leaves out pixels
// with alpha below 128; when pixels of the transparent colour must be left
// out too, it reads a copy whose alpha plane marks them.
struct WorkFrame {
  const CxImage* source = nullptr;
  CxImage marked;
  RgbQuad transColor;
  bool byColour = false;  // pixels of transColor are transparent
  bool anyTransparent = false;
  bool anyOpaque = false;

  bool IsClear(uint32_t x, uint32_t y) const {
    const uint8_t* alpha = source->AlphaScanLine(y);
    if (alpha && alpha[x] < 128) return true;
    const uint8_t* bgr = source->ScanLine(y) + 3 * static_cast<size_t>(x);
    return byColour && bgr[0] == transColor.rgbBlue && bgr[1] == transColor.rgbGreen &&
           bgr[2] == transColor.rgbRed;
  }
  const CxImage& ForPalette() const { return marked.IsValid() ? marked : *source; }
};

WorkFrame PrepareFrame(const CxImage& frame) {
  WorkFrame work;
  work.source = &frame;
  work.transColor = frame.GetTransColor();
  work.transColor.rgbReserved = 0;
  work.byColour = frame.GetTransIndex() >= 0;
  for (uint32_t y = 0; y < frame.GetHeight(); ++y)
    for (uint32_t x = 0; x < frame.GetWidth(); ++x) {
      if (work.IsClear(x, y))
        work.anyTransparent = true;
      else
        work.anyOpaque = true;
    }
  if (work.byColour && work.anyTransparent) {
    work.marked = frame;
    work.marked.AlphaCreate();
    for (uint32_t y = 0; y < frame.GetHeight(); ++y) {
      uint8_t* alpha = work.marked.AlphaScanLine(y);
      for (uint32_t x = 0; x < frame.GetWidth(); ++x) alpha[x] = work.IsClear(x, y) ? 0 : 255;
    }
  }
  return work;
}

// Quantises frames that share one palette.
bool QuantiseGroup(std::vector<WorkFrame>& group, std::vector<QuantisedFrame>& out) {
  bool anyTransparent = false, anyOpaque = false;
  std::vector<const CxImage*> images;
  for (const WorkFrame& w : group) {
    anyTransparent |= w.anyTransparent;
    anyOpaque |= w.anyOpaque;
    images.push_back(&w.ForPalette());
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

  std::vector<RgbQuad> table(GifTableSize(count + (anyTransparent ? 1 : 0)), RgbQuad{});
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
    const CxImage& source = *w.source;
    QuantisedFrame q;
    q.indices = source;
    q.indices.AlphaDelete();
    if (!q.indices.DecreaseBpp(8, true, mapping.data()) || q.indices.GetBpp() != 8 ||
        q.indices.GetWidth() != source.GetWidth() || q.indices.GetHeight() != source.GetHeight())
      return false;
    for (uint32_t y = 0; y < source.GetHeight(); ++y) {
      uint8_t* row = q.indices.ScanLine(y);
      for (uint32_t x = 0; x < source.GetWidth(); ++x) {
        if (w.IsClear(x, y))
          row[x] = static_cast<uint8_t>(transIndex);
        else if (row[x] >= count)
          row[x] = 0;
      }
    }
    w.marked.Destroy();  // its part is done; keeps the peak memory down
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
