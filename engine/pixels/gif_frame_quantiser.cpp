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

// The palette that frames of one group share, as DecreaseBpp maps onto it
// and as the GIF colour table stores it.
struct GroupPalette {
  uint32_t count = 0;       // colours in use, before the transparent entry
  int32_t transIndex = -1;  // count when some pixel is transparent
  // DecreaseBpp maps onto all 256 entries: the unused ones repeat entry 0,
  // and pixels that land on them are moved to entry 0 afterwards.
  std::vector<RgbQuad> mapping;
  std::vector<RgbQuad> table;
};

bool BuildGroupPalette(const std::vector<WorkFrame>& group, GroupPalette& palette) {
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
  palette.count = static_cast<uint32_t>(colours.size());
  palette.transIndex = anyTransparent ? static_cast<int32_t>(palette.count) : -1;
  palette.mapping.assign(256, colours[0]);
  std::copy(colours.begin(), colours.end(), palette.mapping.begin());
  palette.table.assign(GifTableSize(palette.count + (anyTransparent ? 1 : 0)), RgbQuad{});
  std::copy(colours.begin(), colours.end(), palette.table.begin());
  for (RgbQuad& c : palette.table) c.rgbReserved = 0;
  // The transparent entry shows the first transparent frame's colour; a frame
  // whose transparent colour differs gets a table of its own with its colour.
  if (anyTransparent) {
    const auto firstClear = std::find_if(group.begin(), group.end(),
                                         [](const WorkFrame& w) { return w.anyTransparent; });
    palette.table[palette.count] = firstClear->transColor;
  }
  return true;
}

// Maps one frame onto the group's palette, its transparent pixels onto the
// transparent index.
bool MapFrame(const WorkFrame& w, const GroupPalette& palette, QuantisedFrame& q) {
  const CxImage& source = *w.source;
  q.indices = source;
  q.indices.AlphaDelete();
  if (!q.indices.DecreaseBpp(8, true, palette.mapping.data()) || q.indices.GetBpp() != 8 ||
      q.indices.GetWidth() != source.GetWidth() || q.indices.GetHeight() != source.GetHeight())
    return false;
  for (uint32_t y = 0; y < source.GetHeight(); ++y) {
    uint8_t* row = q.indices.ScanLine(y);
    for (uint32_t x = 0; x < source.GetWidth(); ++x) {
      if (w.IsClear(x, y))
        row[x] = static_cast<uint8_t>(palette.transIndex);
      else if (row[x] >= palette.count)
        row[x] = 0;
    }
  }
  q.table = palette.table;
  if (w.anyTransparent) q.table[palette.count] = w.transColor;
  q.transIndex = w.anyTransparent ? palette.transIndex : -1;
  return true;
}

// Quantises frames that share one palette.
bool QuantiseGroup(std::vector<WorkFrame>& group, std::vector<QuantisedFrame>& out) {
  GroupPalette palette;
  if (!BuildGroupPalette(group, palette)) return false;
  for (WorkFrame& w : group) {
    QuantisedFrame q;
    if (!MapFrame(w, palette, q)) return false;
    w.marked.Destroy();  // its part is done; keeps the peak memory down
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
