#include "codecs/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "byte_order.h"
#include "codecs/gif_codec.h"
#include "codecs/gif_lzw.h"
#include "image/cx_image.h"
#include "image/image_format_type.h"
#include "image/pixel_limit.h"
#include "image/pixel_rows.h"
#include "io/byte_reader.h"

namespace {

// giflib reads a few bytes at a time; the buffer keeps that cheap, which
// matters for files of thousands of frames walked once per frame loaded.
struct ReadContext {
  explicit ReadContext(CxFile& in) : reader(in) {}
  ByteReader reader;
  bool shortRead = false;  // a read came back with fewer bytes than asked
};

int ReadFromStream(GifFileType* gif, GifByteType* buffer, int length) {
  auto* ctx = static_cast<ReadContext*>(gif->UserData);
  const size_t want = length > 0 ? static_cast<size_t>(length) : 0;
  const size_t got = ctx->reader.ReadUpTo(buffer, want);
  if (got < want) ctx->shortRead = true;
  return static_cast<int>(got);
}

struct DecoderCloser {
  void operator()(GifFileType* gif) const noexcept {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifDecoder = std::unique_ptr<GifFileType, DecoderCloser>;

// GIF89a, section 23: graphic control extension. It applies to the next
// graphic rendering block (an image or a plain text extension).
struct FrameControl {
  uint32_t delay = 0;
  int32_t disposal = 0;
  int32_t transIndex = -1;
};

FrameControl ParseGraphicControl(const GifByteType* block) {
  FrameControl c;
  if (!block || block[0] < 4) return c;  // too short to hold its fields: ignored
  const uint8_t packed = block[1];
  c.disposal = (packed >> 2) & 0x07;
  c.delay = LoadLe16(block + 2);
  c.transIndex = (packed & 0x01) ? block[4] : -1;
  return c;
}

bool IsLoopApplication(const GifByteType* block) {
  return block && block[0] == 11 &&
         (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
          std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
}

// Reads one extension with all its sub-blocks, keeping what the decoder uses.
bool ReadExtension(GifFileType* gif, FrameControl& pending, GifFileFacts& facts) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  const bool firstComment = code == COMMENT_EXT_FUNC_CODE && !facts.hasComment;
  const bool loopBlock =
      code == APPLICATION_EXT_FUNC_CODE && facts.loops < 0 && IsLoopApplication(block);
  if (code == GRAPHICS_EXT_FUNC_CODE) pending = ParseGraphicControl(block);
  if (code == PLAINTEXT_EXT_FUNC_CODE) pending = FrameControl{};  // the text used it up
  if (firstComment) facts.hasComment = true;
  bool first = true;
  while (block) {
    if (firstComment) facts.comment.append(reinterpret_cast<const char*>(block + 1), block[0]);
    // NETSCAPE2.0 data sub-block: 1, loop count (16 bits, little-endian).
    if (loopBlock && !first && facts.loops < 0 && block[0] >= 3 && block[1] == 1)
      facts.loops = LoadLe16(block + 2);
    first = false;
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

bool Fail(std::string& error, const char* why) {
  error = why;
  return false;
}

uint32_t DepthForColours(uint32_t colours) { return colours <= 2 ? 1 : colours <= 16 ? 4 : 8; }

// GIF89a, section 20: an image descriptor with its local colour table, and
// the LZW minimum code size that starts the image data (section 22). Read
// here, not through giflib, which decodes with no regard for damage; giflib
// reads nothing ahead, so it goes on after the image unaware of it.
struct ImageHead {
  uint16_t left = 0;
  uint16_t top = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  bool interlaced = false;
  uint32_t localColours = 0;  // 0: none
  uint8_t localTable[3 * 256] = {};
  uint8_t codeSize = 0;
};

enum class HeadRead { kRead, kCut, kBadCodeSize };

HeadRead ReadImageHead(ByteReader& in, ImageHead& head) {
  uint8_t descriptor[9];
  if (!in.Read(descriptor, sizeof descriptor)) return HeadRead::kCut;
  head.left = LoadLe16(descriptor);
  head.top = LoadLe16(descriptor + 2);
  head.width = LoadLe16(descriptor + 4);
  head.height = LoadLe16(descriptor + 6);
  const uint8_t packed = descriptor[8];
  head.interlaced = (packed & 0x40) != 0;
  if (packed & 0x80) {
    head.localColours = 2u << (packed & 0x07);
    if (!in.Read(head.localTable, 3 * static_cast<size_t>(head.localColours)))
      return HeadRead::kCut;
  }
  if (!in.ReadByte(head.codeSize)) return HeadRead::kCut;
  return head.codeSize <= 8 ? HeadRead::kRead : HeadRead::kBadCodeSize;  // at most 8 bits
}

// Hands the data sub-blocks that follow to take until the zero-length
// terminator, a block cut by the end of the stream with what it holds; once
// take returns false the rest is passed over. False when the stream ends
// before the terminator.
template <typename Take>
bool ReadDataBlocks(ByteReader& in, const Take& take) {
  uint8_t data[255];
  bool taking = true;
  for (uint8_t length = 0;;) {
    if (!in.ReadByte(length)) return false;
    if (length == 0) return true;
    const size_t got = in.ReadUpTo(data, length);
    if (taking && got > 0) taking = take(data, got);
    if (got < length) return false;
  }
}

// The frame's colour table (its own, else the file's), as palette entries;
// empty when there is neither.
std::vector<RgbQuad> FramePalette(const ImageHead& head, const ColorMapObject* global) {
  std::vector<RgbQuad> palette;
  if (head.localColours) {
    for (uint32_t i = 0; i < head.localColours; ++i) {
      const uint8_t* rgb = head.localTable + 3 * static_cast<size_t>(i);
      palette.push_back(RgbQuad{rgb[2], rgb[1], rgb[0], 0});
    }
  } else if (global && global->Colors) {
    for (int i = 0; i < std::clamp(global->ColorCount, 0, 256); ++i)
      palette.push_back(
          RgbQuad{global->Colors[i].Blue, global->Colors[i].Green, global->Colors[i].Red, 0});
  }
  return palette;
}

uint32_t FrameDepth(const ImageHead& head, const ColorMapObject* global) {
  if (head.localColours) return DepthForColours(head.localColours);
  return global ? DepthForColours(static_cast<uint32_t>(std::max(0, global->ColorCount))) : 8;
}

// The rows of an image in the order the data holds them; GIF89a, appendix
// E: interlaced rows come in four passes.
struct RowsInDataOrder {
  RowsInDataOrder(CxImage& image, bool interlaced) {
    struct Pass {
      uint32_t start, step;
    };
    static constexpr Pass kInterlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    static constexpr Pass kSequential[] = {{0, 1}};
    const std::span<const Pass> passes =
        interlaced ? std::span<const Pass>(kInterlaced) : std::span<const Pass>(kSequential);
    for (const Pass& pass : passes)
      for (uint32_t y = pass.start; y < image.GetHeight(); y += pass.step) {
        ys.push_back(y);
        rows.push_back(image.ScanLine(y));
      }
  }
  std::vector<uint32_t> ys;    // image row of each
  std::vector<uint8_t*> rows;  // its scan line
};

// The pixels from the decoded-th on in data order were never decoded: they
// become transparent. They take the frame's transparent index when it has
// one, else a palette index of the depth that no decoded pixel uses (the
// first past the colour table, which then grows by a black entry, or else
// an unused one); with every index in use, an alpha plane.
void MakeRestTransparent(CxImage& image, const RowsInDataOrder& order, size_t decoded,
                         uint32_t depth, FrameControl& control) {
  const uint32_t capacity = 1u << depth;
  const size_t width = image.GetWidth();
  const size_t fullRows = decoded / width;
  const size_t partial = decoded % width;
  int32_t index = control.transIndex < static_cast<int32_t>(capacity) ? control.transIndex : -1;
  const bool grow = index < 0 && image.GetNumColors() < capacity;
  if (grow) index = static_cast<int32_t>(image.GetNumColors());
  if (index < 0) {
    std::array<bool, 256> used{};
    for (size_t r = 0; r <= fullRows && r < order.rows.size(); ++r)
      for (size_t x = 0; x < (r < fullRows ? width : partial); ++x)
        used[order.rows[r][x] & (capacity - 1)] = true;
    const auto unused = std::find(used.begin(), used.begin() + capacity, false);
    if (unused != used.begin() + capacity) index = static_cast<int32_t>(unused - used.begin());
  }
  const bool alpha = index < 0 && image.AlphaCreate();
  const auto fill = static_cast<uint8_t>(std::max(index, 0));
  for (size_t r = fullRows; r < order.rows.size(); ++r) {
    const size_t from = r == fullRows ? partial : 0;
    std::fill(order.rows[r] + from, order.rows[r] + width, fill);
    if (alpha)
      std::fill(image.AlphaScanLine(order.ys[r]) + from, image.AlphaScanLine(order.ys[r]) + width,
                uint8_t{0});
  }
  if (index >= 0) control.transIndex = index;
  // Last: a new palette entry moves the rows within the bitmap.
  if (grow) {
    std::vector<RgbQuad> grown(image.GetPalette(), image.GetPalette() + index);
    grown.push_back(RgbQuad{});
    image.SetPalette(grown.data(), static_cast<uint32_t>(grown.size()));
  }
}

// An 8-bit image of indices below 2^depth at a lower depth, palette, alpha
// and all. Indices wider than the depth keep their low bits.
bool ReduceDepth(CxImage& image, uint32_t depth) {
  CxImage packed;
  if (!packed.Create(image.GetWidth(), image.GetHeight(), depth, kFormatGif)) return false;
  packed.SetPalette(image.GetPalette(), image.GetNumColors());
  for (uint32_t y = 0; y < image.GetHeight(); ++y)
    PackIndices(image.ScanLine(y), depth, image.GetWidth(), packed.ScanLine(y));
  CopyAlpha(image, packed);
  packed.SetIncomplete(image.IsIncomplete());
  image = std::move(packed);
  return true;
}

// An LZW code stands for at most 4096 pixels and takes at least a byte and
// a half once codes are that long: a frame that claims more pixels than this
// for every byte left in the file cannot be in it.
constexpr uint64_t kMostPixelsPerDataByte = 4096;

// Decodes the frame whose head was just read, and reads on to the end of its
// data (streamEnded when the file ends first). Data that ends early or holds
// a code past the table leaves the pixels not decoded transparent and the
// image incomplete; control's transparent index may then be set.
bool DecodeFrame(ByteReader& in, const ImageHead& head, const ColorMapObject* global,
                 FrameControl& control, CxImage& image, bool& streamEnded, std::string& error) {
  const uint64_t pixels = static_cast<uint64_t>(head.width) * head.height;
  if (!IsImageSizeAllowed(head.width, head.height)) return Fail(error, "GIF: image size refused");
  if (in.Size() >= 0 &&
      pixels / kMostPixelsPerDataByte > static_cast<uint64_t>(in.Size()) - in.Tell())
    return Fail(error, "GIF: image data too short for the frame's size");
  if (!image.Create(head.width, head.height, 8, kFormatGif))
    return Fail(error, "GIF: out of memory");
  const std::vector<RgbQuad> palette = FramePalette(head, global);
  if (!palette.empty()) image.SetPalette(palette.data(), static_cast<uint32_t>(palette.size()));

  const RowsInDataOrder order(image, head.interlaced);
  GifLzwDecoder lzw(head.codeSize, order.rows.data(), head.width, head.height);
  streamEnded = !ReadDataBlocks(in, [&](const uint8_t* data, size_t size) {
    return lzw.Feed(data, size) == GifLzwDecoder::State::kDecoding;
  });
  const uint32_t depth = FrameDepth(head, global);
  if (lzw.Written() < pixels) {
    MakeRestTransparent(image, order, lzw.Written(), depth, control);
    image.SetIncomplete(true);
  }
  if (depth < 8 && !ReduceDepth(image, depth)) return Fail(error, "GIF: out of memory");
  return true;
}

}  // namespace

bool ReadGif(CxFile& in, int32_t frame, CxImage* image, GifFileFacts& facts, std::string& error) {
  facts = GifFileFacts{};
  ReadContext ctx(in);
  int openError = 0;
  GifDecoder gif(DGifOpen(&ctx, ReadFromStream, &openError));
  if (!gif) return Fail(error, "GIF: not a GIF file or truncated header");
  facts.screenWidth = static_cast<uint32_t>(std::max(0, gif->SWidth));
  facts.screenHeight = static_cast<uint32_t>(std::max(0, gif->SHeight));

  FrameControl pending;
  FrameControl selected;
  int32_t count = 0;
  bool cut = false;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    ctx.shortRead = false;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      if (ctx.shortRead && count > 0) break;  // ends after a complete frame, without trailer
      return Fail(error, "GIF: malformed or truncated file");
    }
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      if (ReadExtension(gif.get(), pending, facts)) continue;
      if (ctx.shortRead && count > 0) break;  // cut after a complete frame
      return Fail(error, "GIF: truncated extension");
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return Fail(error, "GIF: malformed file");
    ImageHead head;
    const HeadRead read = ReadImageHead(ctx.reader, head);
    if (read == HeadRead::kBadCodeSize) return Fail(error, "GIF: bad LZW code size");
    if (read == HeadRead::kCut) {
      cut = true;  // the frames before this one are what the file holds
      break;
    }
    const bool isSelected = count == frame;
    if (isSelected) {
      selected = pending;
      facts.frameBpp = FrameDepth(head, gif->SColorMap);
    }
    bool streamEnded = false;
    if (isSelected && image) {
      if (!DecodeFrame(ctx.reader, head, gif->SColorMap, selected, *image, streamEnded, error))
        return false;
      image->SetOffset(head.left, head.top);
    } else {
      streamEnded = !ReadDataBlocks(ctx.reader, [](const uint8_t*, size_t) { return false; });
    }
    pending = FrameControl{};
    if (count == INT32_MAX) return Fail(error, "GIF: too many frames");
    ++count;
    if (streamEnded) break;  // cut inside the data: a frame in part
  }
  facts.numFrames = count;
  if (cut && frame >= count) return Fail(error, "GIF: truncated image descriptor");
  if (frame < 0 || frame >= count) return Fail(error, "GIF: frame index out of range");
  if (image) {
    image->SetFrameDelay(selected.delay);
    image->SetDisposalMethod(selected.disposal);
    image->SetTransIndex(selected.transIndex);
    image->SetNumFrames(count);
  }
  return true;
}

bool DecodeGif(CxFile& in, CxImage& image, const DecodeRequest& request) {
  GifFileFacts facts;
  std::string error;
  if (!ReadGif(in, request.frame, &image, facts, error)) {
    image.SetLastError(error);
    return false;
  }
  return true;
}
