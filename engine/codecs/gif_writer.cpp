/*
 * Turns palette images into a GIF89a stream through giflib. EncodeGif describes one image with
 * UsePaletteImage and UseFrameTiming, then hands it to WriteGif, which can also take several
 * frames prepared by other callers. WriteGif puts the screen descriptor, the loop and comment
 * extensions and the frames in file order, and stops at the first failure. The bytes leave through
 * WriteToStream, whose WriteContext remembers a refused write until WriteGif checks it after
 * closing.
 */
#include "codecs/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "byte_order.h"
#include "codecs/gif_codec.h"
#include "image/cx_image.h"

namespace {

struct WriteContext {
  CxFile* out = nullptr;
  bool failed = false;  // the stream refused bytes (giflib does not check its trailer)
};

// A short write sets failed and nothing here clears it, so one refused byte fails the whole file
// even if later writes succeed. A length of zero or less writes nothing and is no failure.
int WriteToStream(GifFileType* gif, const GifByteType* data, int length) {
  auto* ctx = static_cast<WriteContext*>(gif->UserData);
  const size_t want = length > 0 ? static_cast<size_t>(length) : 0;
  const size_t put = want ? ctx->out->Write(data, 1, want) : 0;
  if (put < want) ctx->failed = true;
  return static_cast<int>(put);
}

struct EncoderCloser {
  // Runs on WriteGif's early returns; the normal path releases the handle first and closes it
  // itself to see the result.
  void operator()(GifFileType* gif) const noexcept {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};
using GifEncoder = std::unique_ptr<GifFileType, EncoderCloser>;

struct ColorMapFree {
  void operator()(ColorMapObject* map) const noexcept { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, ColorMapFree>;

ColorMap MakeColorMap(const std::vector<RgbQuad>& table) {
  if (table.empty()) return nullptr;
  std::vector<GifColorType> colors(table.size());
  for (size_t i = 0; i < table.size(); ++i)
    colors[i] = GifColorType{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
  // giflib takes only powers of two and answers null otherwise.
  return ColorMap(GifMakeMapObject(static_cast<int>(colors.size()), colors.data()));
}

bool PutSubBlocks(GifFileType* gif, int code, const uint8_t* data, size_t size) {
  if (EGifPutExtensionLeader(gif, code) == GIF_ERROR) return false;
  // A sub-block's length is stored in one byte, hence 255 at most: 600 bytes go out as 255, 255
  // and 90.
  for (size_t at = 0; at < size; at += 255) {
    const size_t n = std::min<size_t>(255, size - at);
    if (EGifPutExtensionBlock(gif, static_cast<int>(n), data + at) == GIF_ERROR) return false;
  }
  return EGifPutExtensionTrailer(gif) != GIF_ERROR;
}

// NETSCAPE2.0 application extension: identifier, then sub-block 1 with the
// loop count (0 loops forever).
bool PutLoops(GifFileType* gif, int32_t loops) {
  uint8_t data[3] = {1};
  // The count is a 16-bit field, so larger values are held at 65535 instead of wrapping. A count
  // of 300 gives the data bytes 1, 0x2C, 0x01.
  StoreLe16(data + 1, static_cast<uint16_t>(std::min(loops, 0xFFFF)));
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_ERROR &&
         EGifPutExtensionBlock(gif, sizeof data, data) != GIF_ERROR &&
         EGifPutExtensionTrailer(gif) != GIF_ERROR;
}

bool PutControl(GifFileType* gif, const GifFrameData& frame) {
  GraphicsControlBlock gcb;
  gcb.DisposalMode = frame.disposal & 0x07;
  gcb.UserInputFlag = false;
  gcb.DelayTime = frame.delay;
  // An index that does not fit the one-byte field is written as no transparency.
  gcb.TransparentColor =
      frame.transIndex >= 0 && frame.transIndex <= 255 ? frame.transIndex : NO_TRANSPARENT_COLOR;
  GifByteType block[4];
  const size_t n = EGifGCBToExtension(&gcb, block);
  return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), block) != GIF_ERROR;
}

// A false return with error left empty means giflib refused a call; WriteGif then supplies the
// reason.
bool PutFrame(GifFileType* gif, const GifFrameData& frame, std::string& error) {
  const CxImage& image = *frame.indices;
  if (image.GetBpp() > 8 || image.GetWidth() > 0xFFFF || image.GetHeight() > 0xFFFF) {
    error = "GIF: frame is not a palette image of at most 65535 x 65535";
    return false;
  }
  // The control extension applies to the next image in the file, so it has to precede the
  // descriptor.
  if (frame.writeControl && !PutControl(gif, frame)) return false;
  ColorMap local;
  if (frame.localTable && !(local = MakeColorMap(frame.table))) {
    error = "GIF: bad colour table";
    return false;
  }
  // Work around giflib 5.2 forgetting, not freeing, the previous frame's
  // local table when this frame has none.
  if (!local && gif->Image.ColorMap) {
    GifFreeMapObject(gif->Image.ColorMap);
    // Cleared so that giflib does not free the same table again later.
    gif->Image.ColorMap = nullptr;
  }
  const auto width = static_cast<int>(image.GetWidth());
  if (EGifPutImageDesc(gif, frame.left, frame.top, width, static_cast<int>(image.GetHeight()),
                       false, local.get()) == GIF_ERROR)
    return false;
  // EGifPutLine masks the pixels in place, so it gets a copy of each row.
  std::vector<GifPixelType> line(image.GetWidth());
  // The descriptor says not interlaced, so the rows go out in plain order, unpacked to one index a
  // byte whatever the image's depth.
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    if (image.GetBpp() == 8) {
      std::memcpy(line.data(), image.ScanLine(y), line.size());
    } else {
      for (uint32_t x = 0; x < image.GetWidth(); ++x) line[x] = image.GetPixelIndex(x, y);
    }
    if (EGifPutLine(gif, line.data(), width) == GIF_ERROR) return false;
  }
  return true;
}

uint32_t HighestIndexUsed(const CxImage& image) {
  uint32_t highest = 0;
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    if (image.GetBpp() == 8) {
      const uint8_t* row = image.ScanLine(y);
      highest = std::max<uint32_t>(highest, *std::max_element(row, row + image.GetWidth()));
    } else {
      for (uint32_t x = 0; x < image.GetWidth(); ++x)
        highest = std::max<uint32_t>(highest, image.GetPixelIndex(x, y));
    }
  }
  return highest;
}

}  // namespace

uint32_t GifTableSize(uint32_t entries) {
  // Doubles from 2: 5 entries give 8, 0 or 1 give 2, and anything above 256 stays at 256.
  uint32_t size = 2;
  while (size < entries && size < 256) size *= 2;
  return size;
}

void UsePaletteImage(const CxImage& image, GifFrameData& frame) {
  // Only the pointer is kept, so the image must outlive the frame's use in WriteGif.
  frame.indices = &image;
  const int32_t trans = image.GetTransIndex();
  frame.transIndex = trans >= 0 && trans <= 255 ? trans : -1;
  // With 3 colours, highest pixel index 5 and transparent index 9 this is max(3, 6, 10, 2) = 10,
  // so the table gets 16 entries. A transparent index of -1 adds 0 and has no say.
  const uint32_t needed = std::max({image.GetNumColors(), HighestIndexUsed(image) + 1,
                                    static_cast<uint32_t>(frame.transIndex + 1), 2u});
  frame.table.assign(GifTableSize(needed), RgbQuad{});
  const RgbQuad* palette = image.GetPalette();
  for (uint32_t i = 0; i < image.GetNumColors() && palette; ++i)
    frame.table[i] = RgbQuad{palette[i].rgbBlue, palette[i].rgbGreen, palette[i].rgbRed, 0};
}

void UseFrameTiming(const CxImage& image, int32_t fallbackDisposal, GifFrameData& frame) {
  frame.delay = static_cast<uint16_t>(std::min<uint32_t>(image.GetFrameDelay(), 0xFFFF));
  const int32_t own = image.GetDisposalMethod();
  const int32_t disposal = own >= 0 ? own : (fallbackDisposal >= 0 ? fallbackDisposal : 0);
  frame.disposal = static_cast<uint8_t>(disposal & 0x07);
}

bool WriteGif(CxFile& out, const GifStreamData& stream, const std::vector<GifFrameData>& frames,
              std::string& error) {
  // An empty error is how the end of this function knows that no step gave its own reason.
  error.clear();
  // Declared before gif so that it is destroyed after it: closing the encoder still writes through
  // ctx.
  WriteContext ctx;
  ctx.out = &out;
  int openError = 0;
  GifEncoder gif(EGifOpen(&ctx, WriteToStream, &openError));
  if (!gif) {
    error = "GIF: cannot start the encoder";
    return false;
  }
  // Has to come before the screen descriptor, which writes the file's signature.
  EGifSetGifVersion(gif.get(), true);
  ColorMap global;
  if (!stream.globalTable.empty() && !(global = MakeColorMap(stream.globalTable))) {
    error = "GIF: bad colour table";
    return false;
  }
  bool ok = EGifPutScreenDesc(gif.get(), stream.screenWidth, stream.screenHeight, 8, 0,
                              global.get()) != GIF_ERROR;
  if (ok && stream.loops >= 0) ok = PutLoops(gif.get(), stream.loops);
  if (ok && !stream.comment.empty())
    ok = PutSubBlocks(gif.get(), COMMENT_EXT_FUNC_CODE,
                      reinterpret_cast<const uint8_t*>(stream.comment.data()),
                      stream.comment.size());
  for (size_t i = 0; ok && i < frames.size(); ++i) ok = PutFrame(gif.get(), frames[i], error);
  // Closing writes the trailer; the handle is freed on both paths.
  const bool closed = EGifCloseFile(gif.release(), &openError) != GIF_ERROR;
  if (!ok || !closed || ctx.failed) {
    if (error.empty())
      error = ctx.failed ? "GIF: cannot write to the stream" : "GIF: encoder error";
    return false;
  }
  return true;
}

bool EncodeGif(CxFile& out, const CxImage& image) {
  // 24-bit images are quantised by the caller first.
  if (!image.IsValid() || image.GetBpp() > 8) return false;
  GifFrameData frame;
  UsePaletteImage(image, frame);
  UseFrameTiming(image, -1, frame);
  // A frame with nothing to say in a control extension goes without one.
  frame.writeControl = frame.transIndex >= 0 || frame.delay > 0 || frame.disposal > 0;
  // Checked before the casts below, which would turn a width of 65536 into 0.
  if (image.GetWidth() > 0xFFFF || image.GetHeight() > 0xFFFF) return false;
  GifStreamData stream;
  stream.screenWidth = static_cast<uint16_t>(image.GetWidth());
  stream.screenHeight = static_cast<uint16_t>(image.GetHeight());
  // localTable stays false, so the single frame draws its colours from this global table.
  stream.globalTable = frame.table;
  std::string error;
  return WriteGif(out, stream, {frame}, error);
}
