#include "codecs/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "byte_order.h"
#include "codecs/gif_codec.h"
#include "image/cx_image.h"
#include "image/image_format_type.h"
#include "image/pixel_limit.h"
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

// giflib keeps a copy of every image descriptor it reads; drop them as we go
// so that a file of very many frames needs no more memory than one of one.
void ForgetSavedImages(GifFileType* gif) {
  GifFreeSavedImages(gif);
  gif->ImageCount = 0;
}

uint32_t DepthForColours(int colours) { return colours <= 2 ? 1 : colours <= 16 ? 4 : 8; }
uint32_t DepthForTable(const ColorMapObject* table) {
  return table ? DepthForColours(table->ColorCount) : 8;
}

// Passes over an image that is not decoded: its descriptor (GIF89a, section
// 20), local colour table, LZW code size and data sub-blocks. Read here, not
// through giflib, which would set up its decoder for every such image; giflib
// reads nothing ahead, so it goes on after the image unaware of it. bpp
// becomes the image's depth when it has a table of its own.
bool SkipImage(ByteReader& in, uint32_t& bpp) {
  uint8_t descriptor[9];
  if (!in.Read(descriptor, sizeof descriptor)) return false;
  const uint8_t packed = descriptor[8];
  if (packed & 0x80) {
    const int colours = 2 << (packed & 0x07);
    uint8_t table[3 * 256];
    if (!in.Read(table, 3 * static_cast<size_t>(colours))) return false;
    bpp = DepthForColours(colours);
  }
  uint8_t codeSize = 0;
  if (!in.ReadByte(codeSize) || codeSize > 8) return false;  // section 22: at most 8 bits
  uint8_t data[255];
  for (uint8_t length = 0;;) {
    if (!in.ReadByte(length)) return false;
    if (length == 0) return true;
    if (!in.Read(data, length)) return false;
  }
}

void StoreRow(CxImage& image, uint32_t y, const std::vector<GifPixelType>& line) {
  if (image.GetBpp() == 8) {
    std::copy(line.begin(), line.end(), image.ScanLine(y));
    return;
  }
  // Indices wider than the depth keep their low bits.
  for (uint32_t x = 0; x < line.size(); ++x) image.SetPixelIndex(x, y, line[x]);
}

bool DecodeFrame(GifFileType* gif, CxImage& image, std::string& error) {
  const GifImageDesc& desc = gif->Image;
  const auto width = static_cast<uint32_t>(desc.Width);
  const auto height = static_cast<uint32_t>(desc.Height);
  if (desc.Width <= 0 || desc.Height <= 0 || !IsImageSizeAllowed(width, height)) {
    error = "GIF: image size refused";
    return false;
  }
  const ColorMapObject* table = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!image.Create(width, height, DepthForTable(table), kFormatGif)) {
    error = "GIF: out of memory";
    return false;
  }
  if (table && table->Colors) {
    const int count = std::clamp(table->ColorCount, 1, 256);
    std::vector<RgbQuad> palette(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      palette[static_cast<size_t>(i)] =
          RgbQuad{table->Colors[i].Blue, table->Colors[i].Green, table->Colors[i].Red, 0};
    image.SetPalette(palette.data(), static_cast<uint32_t>(count));
  }
  // GIF89a, appendix E: interlaced rows come in four passes.
  struct Pass {
    uint32_t start, step;
  };
  static constexpr Pass kInterlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
  static constexpr Pass kSequential[] = {{0, 1}};
  const Pass* passes = desc.Interlace ? kInterlaced : kSequential;
  const size_t passCount = desc.Interlace ? std::size(kInterlaced) : std::size(kSequential);
  std::vector<GifPixelType> line(width);
  for (size_t p = 0; p < passCount; ++p)
    for (uint32_t y = passes[p].start; y < height; y += passes[p].step) {
      if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) {
        error = "GIF: corrupt or truncated image data";
        return false;
      }
      StoreRow(image, y, line);
    }
  return true;
}

bool Fail(std::string& error, const char* why) {
  error = why;
  return false;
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
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    ctx.shortRead = false;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      if (ctx.shortRead && count > 0) break;  // ends after a complete frame, without trailer
      return Fail(error, "GIF: malformed or truncated file");
    }
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(gif.get(), pending, facts)) return Fail(error, "GIF: truncated extension");
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return Fail(error, "GIF: malformed file");
    const bool isSelected = count == frame;
    if (isSelected) selected = pending;
    if (isSelected && image) {
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return Fail(error, "GIF: bad image descriptor");
      ForgetSavedImages(gif.get());
      facts.frameBpp = DepthForTable(gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap);
      if (!DecodeFrame(gif.get(), *image, error)) return false;
      image->SetOffset(gif->Image.Left, gif->Image.Top);
    } else {
      uint32_t bpp = DepthForTable(gif->SColorMap);
      if (!SkipImage(ctx.reader, bpp)) return Fail(error, "GIF: truncated image data");
      if (isSelected) facts.frameBpp = bpp;
    }
    pending = FrameControl{};
    if (count == INT32_MAX) return Fail(error, "GIF: too many frames");
    ++count;
  }
  facts.numFrames = count;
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
