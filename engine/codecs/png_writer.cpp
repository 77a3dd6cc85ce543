// PNG writing through libpng 1.6. Images on the full grey ramp of their
// depth are written as grey PNG (with an alpha plane: grey and alpha at 8
// bits), so that a grey colour profile goes with them. Other palette images
// are written as palette PNG at their depth with exactly their palette;
// transparency goes into tRNS while every palette index has one alpha value,
// else the image is written as RGBA. 24-bit images are written as RGB, or
// RGBA with an alpha plane. Metadata goes before the image data: EXIF in
// eXIf, XMP in iTXt, IPTC in the zTXt raw profile that exiv2 and ImageMagick
// read.
#include <algorithm>
#include <string>
#include <vector>

#include "codecs/grey_encoding.h"
#include "codecs/png_codec.h"
#include "codecs/png_glue.h"
#include "metadata/photoshop_resources.h"
#include "metadata/png_raw_profile.h"

namespace {

// Fast deflate on Up-filtered rows: on 12-megapixel photographs this writes
// files as small as level 6 with adaptive filters in a sixth of the time, and
// 40 % smaller than level 6 unfiltered. Slower levels buy little on noisy
// data; adaptive filtering costs more than it saves.
constexpr int kZlibLevel = 2;

struct PngLayout {
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  png_color palette[256] = {};
  int paletteSize = 0;
  png_byte paletteAlpha[256] = {};
  int paletteAlphaCount = 0;  // tRNS length: up to the last entry not opaque
  bool transColour = false;   // a 24-bit image's transparent colour as tRNS
  png_color_16 colour = {};
};

bool IsTransparentIndex(const CxImage& image, uint32_t index) {
  return image.GetBpp() <= 8 && image.GetTransIndex() >= 0 &&
         index == static_cast<uint32_t>(image.GetTransIndex());
}

// A pixel's alpha: 0 at the transparent index, else the alpha plane's value.
uint8_t AlphaAt(const ImageRows& rows, const uint8_t* row, const uint8_t* alphaRow, uint32_t x) {
  if (IsTransparentIndex(rows.Facts(), rows.IndexAt(row, x))) return 0;
  return alphaRow ? alphaRow[x] : 255;
}

// The alpha of each palette index; false when two pixels of one index have
// different alpha values.
bool AlphaPerIndex(ImageRows& rows, png_byte* alpha) {
  const CxImage& image = rows.Facts();
  std::fill(alpha, alpha + 256, png_byte{255});
  const int32_t trans = image.GetTransIndex();
  if (trans >= 0 && trans < 256) alpha[trans] = 0;
  if (!image.AlphaIsValid()) return true;
  bool seen[256] = {};
  for (uint32_t y = 0; y < rows.Height(); ++y) {
    const uint8_t* row = rows.Row(y);
    const uint8_t* alphaRow = rows.AlphaRow(y);
    for (uint32_t x = 0; x < rows.Width(); ++x) {
      const uint8_t index = rows.IndexAt(row, x);
      const uint8_t a = AlphaAt(rows, row, alphaRow, x);
      if (!seen[index]) {
        seen[index] = true;
        alpha[index] = a;
      } else if (alpha[index] != a) {
        return false;
      }
    }
  }
  return true;
}

// The grey layouts; the samples are the palette indices.
void ChooseGreyLayout(const CxImage& image, PngLayout& layout) {
  layout.bitDepth = static_cast<int>(image.GetBpp());
  if (image.AlphaIsValid()) {
    layout.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    return;
  }
  layout.colourType = PNG_COLOR_TYPE_GRAY;
  const int32_t trans = image.GetTransIndex();
  if (trans >= 0 && static_cast<uint32_t>(trans) < image.GetNumColors()) {
    layout.transColour = true;
    layout.colour.gray = static_cast<png_uint_16>(trans);
  }
}

bool ChooseLayout(ImageRows& rows, PngLayout& layout) {
  const CxImage& image = rows.Facts();
  if (PngEncodesAsGrey(image)) {
    ChooseGreyLayout(image, layout);
    return true;
  }
  if (image.GetBpp() > 8) {
    layout.colourType = image.AlphaIsValid() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    if (!image.AlphaIsValid() && image.GetTransIndex() >= 0) {
      const RgbQuad c = image.GetTransColor();
      layout.transColour = true;
      layout.colour.red = c.rgbRed;
      layout.colour.green = c.rgbGreen;
      layout.colour.blue = c.rgbBlue;
    }
    return true;
  }
  if (image.GetNumColors() == 0) return false;  // PLTE needs at least one entry
  if (!AlphaPerIndex(rows, layout.paletteAlpha)) {
    layout.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    return true;
  }
  layout.colourType = PNG_COLOR_TYPE_PALETTE;
  layout.bitDepth = static_cast<int>(image.GetBpp());
  layout.paletteSize = static_cast<int>(image.GetNumColors());
  for (int i = 0; i < layout.paletteSize; ++i) {
    const RgbQuad c = image.GetPaletteColor(static_cast<uint32_t>(i));
    layout.palette[i] = png_color{c.rgbRed, c.rgbGreen, c.rgbBlue};
  }
  for (int i = layout.paletteSize; i > 0; --i)
    if (layout.paletteAlpha[i - 1] != 255) {
      layout.paletteAlphaCount = i;
      break;
    }
  return true;
}

// B, G, R, A of one row, from any depth.
// Grey and alpha of one row of an 8-bit grey image.
void GreyAlphaRow(ImageRows& rows, uint32_t y, uint8_t* out) {
  const uint8_t* grey = rows.Row(y);
  const uint8_t* alpha = rows.AlphaRow(y);
  for (uint32_t x = 0; x < rows.Width(); ++x) {
    out[2 * x] = grey[x];
    out[2 * x + 1] = alpha[x];
  }
}

void BgraRow(ImageRows& rows, uint32_t y, uint8_t* out) {
  const uint8_t* row = rows.Row(y);
  const uint8_t* alphaRow = rows.AlphaRow(y);
  for (uint32_t x = 0; x < rows.Width(); ++x, out += 4) {
    const RgbQuad c = rows.ColourAt(row, alphaRow, x);
    out[0] = c.rgbBlue;
    out[1] = c.rgbGreen;
    out[2] = c.rgbRed;
    out[3] = AlphaAt(rows, row, alphaRow, x);
  }
}

// The metadata in the form its chunks take, made before writing so that
// nothing inside the jump-protected writer needs a destructor.
struct PngMetadata {
  const MetadataBlocks* blocks = nullptr;
  std::string iptcProfile;
};

PngMetadata PrepareMetadata(const CxImage& image) {
  PngMetadata m{image.GetMetadataToWrite(), {}};
  if (m.blocks && !m.blocks->iptc.empty()) {
    std::vector<uint8_t> resources;
    AppendPhotoshopResource(resources, kResourceIptc, m.blocks->iptc.data(), m.blocks->iptc.size());
    m.iptcProfile = MakePngRawProfile("iptc", resources.data(), resources.size());
  }
  return m;
}

// libpng copies what it is given.
void SetMetadata(PngWriteHandle& w, PngMetadata& m) {
  if (!m.blocks) return;
  const std::vector<uint8_t>& exif = m.blocks->exif;
  if (!exif.empty() && exif.size() <= PNG_UINT_31_MAX)
    png_set_eXIf_1(w.png, w.info, static_cast<png_uint_32>(exif.size()),
                   const_cast<png_bytep>(exif.data()));
  png_text texts[2] = {};
  int count = 0;
  if (!m.blocks->xmp.empty()) {
    png_text& t = texts[count++];
    t.compression = PNG_ITXT_COMPRESSION_NONE;
    t.key = const_cast<char*>("XML:com.adobe.xmp");
    t.text = const_cast<char*>(m.blocks->xmp.data());
    t.itxt_length = m.blocks->xmp.size();
  }
  if (!m.iptcProfile.empty()) {
    png_text& t = texts[count++];
    t.compression = PNG_TEXT_COMPRESSION_zTXt;
    t.key = const_cast<char*>("Raw profile type iptc");
    t.text = m.iptcProfile.data();
    t.text_length = m.iptcProfile.size();
  }
  if (count > 0) png_set_text(w.png, w.info, texts, count);
}

// rowBuffer: 4 * width bytes for RGBA output, 2 * width for grey and alpha,
// else null (rows are written from the image as they are stored).
bool WritePng(PngWriteHandle& w, ImageRows& rows, const PngLayout& layout, uint8_t* rowBuffer,
              PngMetadata& metadata) {
  const CxImage& image = rows.Facts();
  if (setjmp(png_jmpbuf(w.png))) return false;
  // A profile libpng finds malformed is left out (with a warning), rather
  // than failing the whole save.
  png_set_benign_errors(w.png, 1);
  png_set_IHDR(w.png, w.info, rows.Width(), rows.Height(), layout.bitDepth, layout.colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (layout.paletteSize) png_set_PLTE(w.png, w.info, layout.palette, layout.paletteSize);
  if (layout.paletteAlphaCount)
    png_set_tRNS(w.png, w.info, layout.paletteAlpha, layout.paletteAlphaCount, nullptr);
  if (layout.transColour) png_set_tRNS(w.png, w.info, nullptr, 0, &layout.colour);
  const std::vector<uint8_t>& icc =
      ProfileToWrite(image, (layout.colourType & PNG_COLOR_MASK_COLOR) == 0);
  if (!icc.empty() && icc.size() <= PNG_UINT_31_MAX)
    png_set_iCCP(w.png, w.info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, icc.data(),
                 static_cast<png_uint_32>(icc.size()));
  SetMetadata(w, metadata);
  png_set_compression_level(w.png, kZlibLevel);
  // Filters rarely pay for palette data; Up pays for colour.
  png_set_filter(w.png, PNG_FILTER_TYPE_BASE,
                 layout.colourType == PNG_COLOR_TYPE_PALETTE ? PNG_FILTER_NONE : PNG_FILTER_UP);
  png_write_info(w.png, w.info);
  if (layout.colourType != PNG_COLOR_TYPE_PALETTE) png_set_bgr(w.png);
  for (uint32_t y = 0; y < rows.Height(); ++y) {
    if (rowBuffer && layout.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
      GreyAlphaRow(rows, y, rowBuffer);
    else if (rowBuffer)
      BgraRow(rows, y, rowBuffer);
    png_write_row(w.png, rowBuffer ? rowBuffer : rows.Row(y));
  }
  png_write_end(w.png, w.info);
  return true;
}

}  // namespace

bool EncodePng(CxFile& out, const CxImage& image) {
  FrameRows rows(image);
  return EncodePngRows(out, rows);
}

bool EncodePngRows(CxFile& out, ImageRows& rows) {
  PngLayout layout;
  if (!rows.Facts().IsValid() || !ChooseLayout(rows, layout)) return false;
  const size_t rowBytes = layout.colourType == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                          : layout.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                           : 0;
  std::vector<uint8_t> rowBuffer(rowBytes * rows.Width());
  PngMetadata metadata = PrepareMetadata(rows.Facts());
  PngWriteHandle w(out);
  return w.Created() &&
         WritePng(w, rows, layout, rowBuffer.empty() ? nullptr : rowBuffer.data(), metadata);
}
