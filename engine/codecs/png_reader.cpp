// PNG decoding through libpng 1.6.
// Palette and grey files stay palette images at their depth (2 bits become
// 4), 16-bit samples are scaled to 8, colour becomes 24-bit B,G,R; alpha and
// tRNS become the alpha plane or, where one palette entry is transparent,
// the transparent index.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "codecs/png_codec.h"
#include "codecs/png_glue.h"
#include "codecs/png_reader.h"
#include "codecs/png_shrink.h"
#include "image/decoded_rows.h"
#include "image/grey_ramp.h"
#include "image/pixel_limit.h"
#include "image/pixel_rows.h"

namespace {

// An iCCP profile may be a few megabytes; nothing else we keep is large. This
// caps what a compressed ancillary chunk may expand to.
constexpr png_alloc_size_t kMaxChunkBytes = 16u * 1024 * 1024;

// How libpng's rows, after the transforms set for the file, map onto the
// image's rows.
enum class PngRows {
  Direct,     // the same bytes: palette and grey at 1, 4 and 8 bits, B,G,R
  TwoBit,     // one byte per 2-bit sample (png_set_packing), stored at 4 bits
  GreyAlpha,  // grey, alpha: an 8-bit grey row and the alpha plane
  BgrAlpha,   // B, G, R, A: a 24-bit row and the alpha plane
};

struct PngPlan {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bpp = 0;
  PngRows rows = PngRows::Direct;
  size_t pngRowBytes = 0;  // bytes libpng delivers per row
  bool scale16 = false;
  bool packing = false;
  bool trnsToAlpha = false;
  bool bgr = false;
  RgbQuad palette[256] = {};
  uint32_t paletteSize = 0;
  int32_t transIndex = -1;
  // tRNS on a palette or a grey image of up to 8 bits: the alpha plane comes
  // from the index of each pixel.
  bool alphaByIndex = false;
  uint8_t indexAlpha[256] = {};
};

void GreyPalette(PngPlan& plan, int bitDepth) {
  plan.paletteSize = 1u << std::min(bitDepth, 8);
  FillGreyRamp(plan.palette, plan.paletteSize);
}

// One fully transparent entry among opaque ones is a transparent index; any
// other mix of alpha values needs the alpha plane. Entries past the table are
// opaque.
void PaletteTransparency(const png_byte* alpha, int count, PngPlan& plan) {
  count = std::min(count, static_cast<int>(plan.paletteSize));
  int clear = 0, partial = 0, clearIndex = -1;
  for (int i = 0; i < count; ++i) {
    if (alpha[i] == 0) {
      ++clear;
      clearIndex = i;
    } else if (alpha[i] != 255) {
      ++partial;
    }
  }
  if (clear == 1 && partial == 0) {
    plan.transIndex = clearIndex;
  } else if (clear + partial > 0) {
    plan.alphaByIndex = true;
    std::memcpy(plan.indexAlpha, alpha, static_cast<size_t>(count));
  }
}

// The file's tRNS chunk, when it has one.
struct Transparency {
  bool present = false;
  png_bytep alpha = nullptr;  // per palette entry
  int count = 0;
  png_color_16p colour = nullptr;  // of a grey or RGB image
};

bool PlanPalette(const PngReadHandle& r, int depth, const Transparency& trns, PngPlan& plan) {
  png_colorp colours = nullptr;
  int count = 0;
  if (!png_get_PLTE(r.png, r.info, &colours, &count) || count < 1) return false;
  plan.paletteSize = std::min(static_cast<uint32_t>(count), 1u << depth);
  for (uint32_t i = 0; i < plan.paletteSize; ++i)
    plan.palette[i] = RgbQuad{colours[i].blue, colours[i].green, colours[i].red, 0};
  plan.rows = plan.packing ? PngRows::TwoBit : PngRows::Direct;
  if (trns.present && trns.alpha) PaletteTransparency(trns.alpha, trns.count, plan);
  return true;
}

void PlanGrey(int depth, const Transparency& trns, PngPlan& plan) {
  GreyPalette(plan, depth);
  if (trns.present && depth == 16) {
    // Compare the 16-bit samples before they are scaled.
    plan.trnsToAlpha = true;
    plan.rows = PngRows::GreyAlpha;
    return;
  }
  plan.rows = plan.packing ? PngRows::TwoBit : PngRows::Direct;
  if (trns.present && trns.colour && trns.colour->gray < plan.paletteSize) {
    plan.alphaByIndex = true;
    plan.indexAlpha[trns.colour->gray] = 0;
  }
}

size_t PngRowBytes(PngRows rows, uint32_t width, uint32_t bpp) {
  switch (rows) {
    case PngRows::Direct: return (static_cast<size_t>(width) * bpp + 7) / 8;
    case PngRows::TwoBit: return width;
    case PngRows::GreyAlpha: return 2 * static_cast<size_t>(width);
    case PngRows::BgrAlpha: return 4 * static_cast<size_t>(width);
  }
  return 0;
}

bool MakePlan(const PngReadHandle& r, PngPlan& plan) {
  png_uint_32 width = 0, height = 0;
  int depth = 0, type = 0;
  png_get_IHDR(r.png, r.info, &width, &height, &depth, &type, nullptr, nullptr, nullptr);
  plan.width = width;
  plan.height = height;
  plan.bpp = PngImageBpp(type, depth);
  if (!plan.bpp) return false;
  plan.scale16 = depth == 16;
  plan.packing = depth == 2;
  std::fill(std::begin(plan.indexAlpha), std::end(plan.indexAlpha), uint8_t{255});

  Transparency trns;
  trns.present = png_get_tRNS(r.png, r.info, &trns.alpha, &trns.count, &trns.colour) != 0;
  switch (type) {
    case PNG_COLOR_TYPE_PALETTE:
      if (!PlanPalette(r, depth, trns, plan)) return false;
      break;
    case PNG_COLOR_TYPE_GRAY: PlanGrey(depth, trns, plan); break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      GreyPalette(plan, 8);
      plan.rows = PngRows::GreyAlpha;
      break;
    default:  // RGB, RGBA
      plan.bgr = true;
      plan.trnsToAlpha = trns.present && type == PNG_COLOR_TYPE_RGB;
      plan.rows = type == PNG_COLOR_TYPE_RGB_ALPHA || plan.trnsToAlpha ? PngRows::BgrAlpha
                                                                       : PngRows::Direct;
      break;
  }
  plan.pngRowBytes = PngRowBytes(plan.rows, width, plan.bpp);
  return true;
}

// libpng row -> image row (and alpha row) of width pixels.
void FromPngRow(PngRows rows, const uint8_t* src, uint32_t w, uint8_t* dst, uint8_t* alpha) {
  switch (rows) {
    case PngRows::TwoBit:
      for (uint32_t x = 0; x < w; x += 2)
        dst[x / 2] = static_cast<uint8_t>(src[x] << 4 | (x + 1 < w ? src[x + 1] : 0));
      break;
    case PngRows::GreyAlpha:
      for (uint32_t x = 0; x < w; ++x) {
        dst[x] = src[2 * x];
        alpha[x] = src[2 * x + 1];
      }
      break;
    case PngRows::BgrAlpha:
      for (uint32_t x = 0; x < w; ++x, src += 4, dst += 3) {
        std::memcpy(dst, src, 3);
        alpha[x] = src[3];
      }
      break;
    case PngRows::Direct: break;
  }
}

// Image row -> libpng row: the inverse of FromPngRow.
void ToPngRow(PngRows rows, const CxImage& image, uint32_t y, uint8_t* dst) {
  const uint8_t* src = image.ScanLine(y);
  const uint8_t* alpha = image.AlphaScanLine(y);
  const uint32_t w = image.GetWidth();
  switch (rows) {
    case PngRows::TwoBit:
      for (uint32_t x = 0; x < w; ++x)
        dst[x] = static_cast<uint8_t>(src[x / 2] >> ((x & 1) ? 0 : 4) & 0x0F);
      break;
    case PngRows::GreyAlpha:
      for (uint32_t x = 0; x < w; ++x) {
        dst[2 * x] = src[x];
        dst[2 * x + 1] = alpha[x];
      }
      break;
    case PngRows::BgrAlpha:
      for (uint32_t x = 0; x < w; ++x, src += 3, dst += 4) {
        std::memcpy(dst, src, 3);
        dst[3] = alpha[x];
      }
      break;
    case PngRows::Direct: break;
  }
}

bool Failed(CxImage& image, const PngReadHandle& r) {
  image.SetLastError(std::string("PNG: ") + r.err.message);
  return false;
}

// Reads the chunks up to the image data.
bool ReadInfo(PngReadHandle& r) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  // The pixel limit decides what size is too large, not libpng's own limits.
  png_set_user_limits(r.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_chunk_malloc_max(r.png, kMaxChunkBytes);
  // A damaged critical chunk fails the file; a damaged ancillary one (a bad
  // checksum, or contents libpng cannot use) is skipped with a warning,
  // which goes nowhere.
  png_set_crc_action(r.png, PNG_CRC_ERROR_QUIT, PNG_CRC_WARN_DISCARD);
  png_set_benign_errors(r.png, 1);
  // Skip (but still check) every ancillary chunk except tRNS and iCCP.
  static const png_byte kKept[] = "iCCP";
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_AS_DEFAULT, kKept, 1);
  png_read_info(r.png, r.info);
  return true;
}

// Sets libpng's transforms for the plan; passes: the interlace passes.
bool StartRows(PngReadHandle& r, const PngPlan& plan, int& passes) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  if (plan.scale16) png_set_scale_16(r.png);
  if (plan.packing) png_set_packing(r.png);
  if (plan.trnsToAlpha) png_set_tRNS_to_alpha(r.png);
  if (plan.bgr) png_set_bgr(r.png);
  passes = png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != plan.pngRowBytes)
    png_error(r.png, "unexpected row layout");
  return true;
}

// Decodes into the image, created with the plan's size and depth. rowBuffer:
// plan.pngRowBytes bytes unless the rows are Direct.
bool ReadPixels(PngReadHandle& r, const PngPlan& plan, CxImage& image, uint8_t* rowBuffer) {
  int passes = 0;
  if (!StartRows(r, plan, passes)) return false;
  if (setjmp(png_jmpbuf(r.png))) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (uint32_t y = 0; y < plan.height; ++y) {
      if (plan.rows == PngRows::Direct) {
        png_read_row(r.png, image.ScanLine(y), nullptr);
      } else if (passes > 1 && !PNG_ROW_IN_INTERLACE_PASS(y, pass)) {
        png_read_row(r.png, nullptr, nullptr);  // a row this pass leaves alone
      } else {
        // A later interlace pass fills in some pixels of the row as earlier
        // passes left it.
        if (pass > 0) ToPngRow(plan.rows, image, y, rowBuffer);
        png_read_row(r.png, rowBuffer, nullptr);
        FromPngRow(plan.rows, rowBuffer, plan.width, image.ScanLine(y), image.AlphaScanLine(y));
      }
    }
  }
  png_read_end(r.png, nullptr);  // checks the rest of the file up to IEND
  return true;
}

// The alpha of a row from the palette index of each pixel.
void AlphaFromIndex(const uint8_t* row, uint32_t bpp, uint32_t width, const uint8_t* indexAlpha,
                    uint8_t* alpha) {
  UnpackIndices(row, bpp, width, alpha);
  for (uint32_t x = 0; x < width; ++x) alpha[x] = indexAlpha[alpha[x]];
}

void AlphaFromIndex(CxImage& image, const uint8_t* indexAlpha) {
  image.AlphaCreate();
  for (uint32_t y = 0; y < image.GetHeight(); ++y)
    AlphaFromIndex(image.ScanLine(y), image.GetBpp(), image.GetWidth(), indexAlpha,
                   image.AlphaScanLine(y));
}

// Reads the header up to the image data and plans the rows; false with
// error set when the file is refused.
bool PreparePng(PngReadHandle& r, PngPlan& plan, std::string& error) {
  if (!r.Created()) {
    error = "PNG: out of memory";
    return false;
  }
  if (!ReadInfo(r)) {
    error = std::string("PNG: ") + r.err.message;
    return false;
  }
  if (!MakePlan(r, plan)) {
    error = "PNG: unsupported colour type or bit depth";
    return false;
  }
  if (!IsImageSizeAllowed(plan.width, plan.height)) {
    error = "PNG: image size refused";
    return false;
  }
  return true;
}

// Gives image, created at the plan's depth, the file's palette,
// transparency and colour profile; the alpha plane when the pixels have
// one (alpha by index: once filled, by the frame decoder).
void SetPngFacts(const PngReadHandle& r, const PngPlan& plan, CxImage& image) {
  if (plan.paletteSize) image.SetPalette(plan.palette, plan.paletteSize);
  image.SetTransIndex(plan.transIndex);
  if (plan.rows == PngRows::GreyAlpha || plan.rows == PngRows::BgrAlpha) image.AlphaCreate();
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileLength = 0;
  if (png_get_iCCP(r.png, r.info, &name, &compression, &profile, &profileLength) && profileLength &&
      !r.chunks.ProfileDamaged())
    image.SetIccProfile(std::vector<uint8_t>(profile, profile + profileLength));
}

// A non-interlaced file's rows, one read from libpng each time the next is
// asked for.
class PngRowSource final : public RowByRowSource {
 public:
  PngRowSource(std::unique_ptr<PngReadHandle> r, const PngPlan& plan, const CxImage& facts)
      : RowByRowSource(facts, plan.width, plan.height,
                       (static_cast<size_t>(plan.width) * plan.bpp + 31) / 32 * 4),
        m_r(std::move(r)),
        m_plan(plan),
        m_rowBuffer(plan.rows == PngRows::Direct ? 0 : plan.pngRowBytes) {}

 private:
  bool ReadNext(uint32_t y, uint8_t* row, uint8_t* alpha) override {
    PngReadHandle& r = *m_r;
    int passes = 0;
    if ((y == 0 && !StartRows(r, m_plan, passes)) || !ReadRow(row, alpha) ||
        (y + 1 == Height() && !ReadEnd())) {
      Fail(std::string("PNG: ") + r.err.message);
      return false;
    }
    return true;
  }

  bool ReadRow(uint8_t* row, uint8_t* alpha) {
    PngReadHandle& r = *m_r;
    if (setjmp(png_jmpbuf(r.png))) return false;
    if (m_plan.rows == PngRows::Direct) {
      png_read_row(r.png, row, nullptr);
    } else {
      png_read_row(r.png, m_rowBuffer.data(), nullptr);
      FromPngRow(m_plan.rows, m_rowBuffer.data(), m_plan.width, row, alpha);
    }
    if (m_plan.alphaByIndex)
      AlphaFromIndex(row, m_plan.bpp, m_plan.width, m_plan.indexAlpha, alpha);
    return true;
  }

  bool ReadEnd() {
    PngReadHandle& r = *m_r;
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_end(r.png, nullptr);  // checks the rest of the file up to IEND
    return true;
  }

  std::unique_ptr<PngReadHandle> m_r;
  PngPlan m_plan;
  std::vector<uint8_t> m_rowBuffer;
};

}  // namespace

uint32_t PngImageBpp(int colourType, int bitDepth) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      switch (bitDepth) {
        case 1: return 1;
        case 2:
        case 4: return 4;
        case 8: return 8;
        case 16: return colourType == PNG_COLOR_TYPE_GRAY ? 8 : 0;
        default: return 0;
      }
    case PNG_COLOR_TYPE_GRAY_ALPHA: return bitDepth == 8 || bitDepth == 16 ? 8 : 0;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA: return bitDepth == 8 || bitDepth == 16 ? 24 : 0;
    default: return 0;
  }
}

bool DecodePng(CxFile& in, CxImage& image, const DecodeRequest& request) {
  if (DecodePngShrunk(in, image, request) == PngShrink::Decoded) return true;
  PngReadHandle r(in);
  PngPlan plan;
  std::string error;
  if (!PreparePng(r, plan, error)) {
    image.SetLastError(error);
    return false;
  }
  if (!image.Create(plan.width, plan.height, plan.bpp, kFormatPng)) return false;
  SetPngFacts(r, plan, image);
  std::vector<uint8_t> rowBuffer(plan.rows == PngRows::Direct ? 0 : plan.pngRowBytes);
  if (!ReadPixels(r, plan, image, rowBuffer.data())) return Failed(image, r);
  if (plan.alphaByIndex) AlphaFromIndex(image, plan.indexAlpha);
  return true;
}

std::unique_ptr<DecodedRows> DecodePngRows(CxFile& in, CxImage& facts,
                                           const DecodeRequest& request) {
  // The frame decoder shrinks on load its own way.
  if (request.minWidth || request.minHeight) {
    facts.SetLastError("PNG: shrink on load needs the frame");
    return nullptr;
  }
  auto r = std::make_unique<PngReadHandle>(in);
  PngPlan plan;
  std::string error;
  if (!PreparePng(*r, plan, error)) {
    facts.SetLastError(error);
    return nullptr;
  }
  if (png_get_interlace_type(r->png, r->info) != PNG_INTERLACE_NONE) {
    facts.SetLastError("PNG: interlaced rows need the frame");
    return nullptr;
  }
  if (!facts.Create(1, 1, plan.bpp, kFormatPng)) return nullptr;
  facts.SetOriginalSize(plan.width, plan.height);
  SetPngFacts(*r, plan, facts);
  if (plan.alphaByIndex) facts.AlphaCreate();
  return std::make_unique<PngRowSource>(std::move(r), plan, facts);
}
