/*
 * Drives giflib against memory instead of disk: its write callback appends to a byte vector, and
 * its read callback advances a cursor over one. When writing, the first failure turns off the
 * remaining giflib output calls through a shared success flag, but the colour maps are still freed
 * and the file closed. Reading decodes the whole file and then looks at the saved images.
 */
#include "giflib_files.h"

#include <algorithm>
#include <cstring>

namespace {

int AppendBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  // giflib takes a count other than the requested length as a write error.
  return length;
}

ColorMapObject* ColourMap(const std::vector<RgbQuad>& table) {
  // Null tells giflib to write no table. A map that is made belongs to the caller, who must free
  // it.
  if (table.empty()) return nullptr;
  std::vector<GifColorType> colours;
  for (const RgbQuad& c : table) colours.push_back(GifColorType{c.rgbRed, c.rgbGreen, c.rgbBlue});
  return GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
}

// GIF89a, appendix E: the row order of an interlaced image.
std::vector<uint32_t> RowOrder(uint32_t height, bool interlaced) {
  std::vector<uint32_t> rows;
  if (!interlaced) {
    for (uint32_t y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  const uint32_t passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
  // The passes start at rows 0, 4, 2 and 1. For height 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7,
  // 9.
  for (const auto& p : passes)
    for (uint32_t y = p[0]; y < height; y += p[1]) rows.push_back(y);
  return rows;
}

bool PutFrame(GifFileType* gif, const GiflibFrame& f) {
  bool ok = true;
  // The control extension must come before the image descriptor because it applies to the next
  // image.
  if (f.control) {
    GraphicsControlBlock gcb{f.disposal, false, f.delay, f.transIndex};
    GifByteType block[4];
    EGifGCBToExtension(&gcb, block);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_OK;
  }
  ColorMapObject* local = ColourMap(f.localTable);
  if (!local && gif->Image.ColorMap) {  // giflib 5.2 would leak the last local table
    GifFreeMapObject(gif->Image.ColorMap);
    // Cleared so that closing the file does not free the same map again.
    gif->Image.ColorMap = nullptr;
  }
  ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local) == GIF_OK;
  // giflib keeps its own copy of the map, so this one can go at once; freeing null does nothing.
  GifFreeMapObject(local);
  std::vector<GifPixelType> line(f.width);
  for (uint32_t y : RowOrder(f.height, f.interlaced)) {
    // The indices are stored top row first, so an interlaced frame picks its rows by y. They must
    // hold width x height values, since the copy runs even after a failure.
    std::copy_n(f.indices.begin() + static_cast<std::ptrdiff_t>(y) * f.width, f.width,
                line.begin());
    ok = ok && EGifPutLine(gif, line.data(), f.width) == GIF_OK;
  }
  return ok;
}

}  // namespace

std::vector<uint8_t> WriteGifWithGiflib(const GiflibFile& file) {
  std::vector<uint8_t> bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, AppendBytes, &error);
  if (!gif) return {};
  // The version has to be set before the screen descriptor, which writes the file header.
  EGifSetGifVersion(gif, file.gif89);
  ColorMapObject* global = ColourMap(file.globalTable);
  bool ok = EGifPutScreenDesc(gif, file.width, file.height, 8, 0, global) == GIF_OK;
  if (file.loops >= 0) {
    const uint8_t loop[3] = {1, static_cast<uint8_t>(file.loops & 0xFF),
                             static_cast<uint8_t>(file.loops >> 8)};
    // The application block always takes 11 bytes, so the name should be 11 characters long.
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, file.loopApplication.c_str()) == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
  }
  for (const std::string& comment : file.comments)
    ok = ok && EGifPutComment(gif, comment.c_str()) == GIF_OK;
  for (const GiflibFrame& f : file.frames) ok = ok && PutFrame(gif, f);
  // Closing writes the trailer through the callback, so the bytes are complete only after this
  // call.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(global);
  return ok ? bytes : std::vector<uint8_t>();
}

std::vector<bool> GifLocalTableFlags(const std::vector<uint8_t>& bytes) {
  struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t pos;
  } reader{&bytes, 0};
  auto read = [](GifFileType* gif, GifByteType* buf, int n) {
    auto* r = static_cast<Reader*>(gif->UserData);
    // Near the end fewer bytes than asked are copied, and the short count tells giflib that the
    // data ran out.
    const size_t k = std::min(static_cast<size_t>(n), r->bytes->size() - r->pos);
    std::memcpy(buf, r->bytes->data() + r->pos, k);
    r->pos += k;
    return static_cast<int>(k);
  };
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, read, &error);
  std::vector<bool> flags;
  if (gif && DGifSlurp(gif) == GIF_OK)
    for (int i = 0; i < gif->ImageCount; ++i)
      flags.push_back(gif->SavedImages[i].ImageDesc.ColorMap != nullptr);
  if (gif) DGifCloseFile(gif, &error);
  return flags;
}
