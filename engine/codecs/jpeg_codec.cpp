// JPEG through libjpeg-turbo. Pixels go straight between libjpeg and the
// image rows (libjpeg-turbo's JCS_EXT_BGR matches the stored byte order), so
// colour files need no intermediate copy; shrink on load uses DCT scaling.
#include "codecs/jpeg_codec.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/jpeg_io.h"
#include "image/orientation.h"
#include "image/pixel_limit.h"
#include "metadata/exif_orientation.h"

namespace {

// Rows handed to libjpeg per call; fewer calls, same work.
constexpr JDIMENSION kRowsPerCall = 16;
// jpeg_write_icc_profile splits a profile into at most 255 APP2 markers.
constexpr size_t kMaxIccBytes = 255u * 65519u;

// One decompression. The destructor releases what libjpeg allocated, whether
// decoding ended normally or by an error exit.
struct JpegDecoder {
  jpeg_decompress_struct cinfo{};
  JpegErrorManager err{};
  JpegSource source{};
  jpeg_progress_mgr progress{};
  JOCTET* icc = nullptr;  // malloc'ed by jpeg_read_icc_profile
  unsigned int iccLength = 0;
  uint8_t orientation = 1;  // from the EXIF block, when there is one

  JpegDecoder() { cinfo.err = InstallJpegErrors(err); }
  ~JpegDecoder() {
    jpeg_destroy_decompress(&cinfo);
    std::free(icc);
  }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;
};

struct JpegEncoder {
  jpeg_compress_struct cinfo{};
  JpegErrorManager err{};
  JpegDestination destination{};

  JpegEncoder() { cinfo.err = InstallJpegErrors(err); }
  ~JpegEncoder() { jpeg_destroy_compress(&cinfo); }
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;
};

// What the decoder delivers for a file's colour space: grey as 8 bits with a
// grey palette, everything else as 24 bits (CMYK and YCCK are read as CMYK
// and converted here).
struct JpegOutput {
  uint32_t bpp;
  J_COLOR_SPACE space;
};

bool ChooseOutput(J_COLOR_SPACE fileSpace, JpegOutput& out) {
  switch (fileSpace) {
    case JCS_GRAYSCALE: out = {8, JCS_GRAYSCALE}; return true;
    case JCS_YCbCr:
    case JCS_RGB: out = {24, JCS_EXT_BGR}; return true;
    case JCS_CMYK:
    case JCS_YCCK: out = {24, JCS_CMYK}; return true;
    default: return false;
  }
}

bool Failed(CxImage& image, const JpegErrorManager& err) {
  image.SetLastError(std::string("JPEG: ") + err.message);
  return false;
}

// The orientation from the first EXIF block among the saved APP1 markers.
uint8_t FindOrientation(const jpeg_decompress_struct& c) {
  for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1 && IsExifBlock(m->data, m->data_length))
      return ReadExifOrientation(m->data, m->data_length);
  return 1;
}

// Reads the markers up to the first scan; the APP1 markers are kept for the
// orientation tag. keepIcc: also collect the APP2 markers and assemble the
// ICC profile.
bool ReadHeader(JpegDecoder& d, CxFile& in, bool keepIcc) {
  if (setjmp(d.err.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  AttachJpegSource(&d.cinfo, d.source, in);
  LimitJpegMemory(&d.cinfo);
  InstallJpegScanLimit(&d.cinfo, d.progress);
  jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);
  if (keepIcc) jpeg_save_markers(&d.cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&d.cinfo, TRUE);
  if (keepIcc) jpeg_read_icc_profile(&d.cinfo, &d.icc, &d.iccLength);
  d.orientation = FindOrientation(d.cinfo);
  return true;
}

// Sets the output size: the smallest DCT scale n/8 whose output still covers
// the minimum size, or full size when no minimum is asked for.
bool ScaleOutput(JpegDecoder& d, uint32_t minWidth, uint32_t minHeight) {
  if (setjmp(d.err.jump)) return false;
  jpeg_decompress_struct& c = d.cinfo;
  c.scale_denom = 8;
  for (c.scale_num = (minWidth || minHeight) ? 1 : 8;; ++c.scale_num) {
    jpeg_calc_output_dimensions(&c);
    if (c.scale_num == 8 || (c.output_width >= minWidth && c.output_height >= minHeight)) break;
  }
  return true;
}

// Adobe applications store CMYK inverted (255 means no ink), others plainly.
void CmykToBgr(const JSAMPLE* cmyk, uint8_t* bgr, JDIMENSION width, bool inverted) {
  const int flip = inverted ? 0 : 255;
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const int c = cmyk[0] ^ flip, m = cmyk[1] ^ flip, y = cmyk[2] ^ flip, k = cmyk[3] ^ flip;
    bgr[0] = static_cast<uint8_t>((y * k + 127) / 255);
    bgr[1] = static_cast<uint8_t>((m * k + 127) / 255);
    bgr[2] = static_cast<uint8_t>((c * k + 127) / 255);
  }
}

// Decodes into the image, created at the output size. cmykRow: a row of
// 4 * width samples when the output is CMYK, else null.
bool ReadPixels(JpegDecoder& d, CxImage& image, JSAMPLE* cmykRow) {
  if (setjmp(d.err.jump)) return false;
  jpeg_decompress_struct& c = d.cinfo;
  jpeg_start_decompress(&c);  // reads every scan of a progressive file
  if (c.output_width != image.GetWidth() || c.output_height != image.GetHeight())
    JpegFail(reinterpret_cast<j_common_ptr>(&c), "unexpected output size");
  while (c.output_scanline < c.output_height) {
    const JDIMENSION y = c.output_scanline;
    JSAMPROW rows[kRowsPerCall];
    JDIMENSION count = 1;
    if (cmykRow) {
      rows[0] = cmykRow;
    } else {
      count = std::min(kRowsPerCall, c.output_height - y);
      for (JDIMENSION i = 0; i < count; ++i) rows[i] = image.ScanLine(y + i);
    }
    // Our source never suspends, so no rows means no progress: stop.
    if (jpeg_read_scanlines(&c, rows, count) == 0)
      JpegFail(reinterpret_cast<j_common_ptr>(&c), "decoder made no progress");
    if (cmykRow) CmykToBgr(cmykRow, image.ScanLine(y), c.output_width, c.saw_Adobe_marker);
  }
  jpeg_finish_decompress(&c);  // reads up to the end marker: a cut file fails here
  return true;
}

// How image rows become encoder input.
enum class JpegInput { Bgr, GreyPalette, ColourPalette };

void PaletteRow(const CxImage& image, uint32_t y, JpegInput input, JSAMPLE* out) {
  for (uint32_t x = 0; x < image.GetWidth(); ++x) {
    const RgbQuad c = image.GetPaletteColor(image.GetPixelIndex(x, y));
    if (input == JpegInput::GreyPalette) {
      out[x] = c.rgbRed;
    } else {
      out[3 * x] = c.rgbBlue;
      out[3 * x + 1] = c.rgbGreen;
      out[3 * x + 2] = c.rgbRed;
    }
  }
}

// rowBuffer: 3 * width samples for palette input, else unused.
bool WriteJpeg(JpegEncoder& e, CxFile& out, const CxImage& image, JpegInput input,
               JSAMPLE* rowBuffer) {
  if (setjmp(e.err.jump)) return false;
  jpeg_compress_struct& c = e.cinfo;
  jpeg_create_compress(&c);
  AttachJpegDestination(&c, e.destination, out);
  c.image_width = image.GetWidth();
  c.image_height = image.GetHeight();
  const bool grey = input == JpegInput::GreyPalette;
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&c);  // YCbCr with 4:2:0 subsampling for colour
  jpeg_set_quality(&c, std::max(1, static_cast<int>(image.GetJpegQuality())), TRUE);
  c.optimize_coding = FALSE;  // one pass over the data: speed before a few per cent of size
  jpeg_start_compress(&c, TRUE);
  const std::vector<uint8_t>& icc = image.GetIccProfile();
  if (!icc.empty() && icc.size() <= kMaxIccBytes)
    jpeg_write_icc_profile(&c, icc.data(), static_cast<unsigned int>(icc.size()));
  while (c.next_scanline < c.image_height) {
    const JDIMENSION y = c.next_scanline;
    JSAMPROW rows[kRowsPerCall];
    JDIMENSION count = 1;
    if (input == JpegInput::Bgr) {
      count = std::min(kRowsPerCall, c.image_height - y);
      // libjpeg only reads input rows; its interface just lacks the const.
      for (JDIMENSION i = 0; i < count; ++i) rows[i] = const_cast<JSAMPLE*>(image.ScanLine(y + i));
    } else {
      PaletteRow(image, y, input, rowBuffer);
      rows[0] = rowBuffer;
    }
    if (jpeg_write_scanlines(&c, rows, count) == 0)
      JpegFail(reinterpret_cast<j_common_ptr>(&c), "encoder made no progress");
  }
  jpeg_finish_compress(&c);
  return true;
}

}  // namespace

bool SniffJpeg(const uint8_t* head, size_t size) {
  return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

bool DecodeJpeg(CxFile& in, CxImage& image, const DecodeRequest& request) {
  JpegDecoder d;
  if (!ReadHeader(d, in, true)) return Failed(image, d.err);
  jpeg_decompress_struct& c = d.cinfo;
  if (!IsImageSizeAllowed(c.image_width, c.image_height)) {
    image.SetLastError("JPEG: image size refused");
    return false;
  }
  JpegOutput out{};
  if (!ChooseOutput(c.jpeg_color_space, out)) {
    image.SetLastError("JPEG: unsupported colour space");
    return false;
  }
  c.out_color_space = out.space;
  uint32_t minWidth = 0, minHeight = 0;
  request.StoredMinimumSize(d.orientation, minWidth, minHeight);
  if (!ScaleOutput(d, minWidth, minHeight)) return Failed(image, d.err);
  if (!image.Create(c.output_width, c.output_height, out.bpp, kFormatJpeg)) return false;
  image.SetOriginalSize(c.image_width, c.image_height);
  image.SetExifOrientation(d.orientation);
  if (d.icc) image.SetIccProfile(std::vector<uint8_t>(d.icc, d.icc + d.iccLength));
  std::vector<JSAMPLE> cmykRow(out.space == JCS_CMYK ? 4 * static_cast<size_t>(c.output_width) : 0);
  if (!ReadPixels(d, image, cmykRow.empty() ? nullptr : cmykRow.data()))
    return Failed(image, d.err);
  return true;
}

bool EncodeJpeg(CxFile& out, const CxImage& image) {
  if (!image.IsValid()) return false;
  JpegInput input = JpegInput::Bgr;
  if (image.GetBpp() <= 8)
    input = image.IsGrayScale() ? JpegInput::GreyPalette : JpegInput::ColourPalette;
  std::vector<JSAMPLE> row(input == JpegInput::Bgr ? 0 : 3 * static_cast<size_t>(image.GetWidth()));
  JpegEncoder e;
  return WriteJpeg(e, out, image, input, row.data());
}

bool ProbeJpeg(CxFile& in, ImageHeader& header) {
  JpegDecoder d;
  JpegOutput out{};
  if (!ReadHeader(d, in, false) || !ChooseOutput(d.cinfo.jpeg_color_space, out)) return false;
  header.width = d.cinfo.image_width;
  header.height = d.cinfo.image_height;
  header.bpp = out.bpp;
  header.numFrames = 1;
  header.orientation = d.orientation;
  return true;
}
