// JPEG decoding through libjpeg-turbo. Pixels go straight from libjpeg into
// the image rows (libjpeg-turbo's JCS_EXT_BGR matches the stored byte order),
// so colour files need no intermediate copy; shrink on load uses DCT scaling.
#include "codecs/jpeg_reader.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "codecs/jpeg_codec.h"
#include "codecs/jpeg_glue.h"
#include "image/orientation.h"
#include "image/pixel_limit.h"
#include "metadata/exif_orientation.h"
#include "pixels/cmyk_to_srgb.h"
#include "pixels/icc_profile.h"

namespace {

bool Failed(CxImage& image, const JpegPixels& p) {
  image.SetLastError(JpegError(p));
  return false;
}

// Sets the output size for the minimum size (JpegScaleNumerator).
bool ScaleOutput(JpegDecoder& d, uint32_t minWidth, uint32_t minHeight) {
  if (setjmp(d.err.jump)) return false;
  jpeg_decompress_struct& c = d.cinfo;
  c.scale_denom = 8;
  c.scale_num = JpegScaleNumerator(c.image_width, c.image_height, minWidth, minHeight);
  jpeg_calc_output_dimensions(&c);
  return true;
}

// The orientation from the first EXIF block among the saved APP1 markers.
uint8_t FindOrientation(const jpeg_decompress_struct& c) {
  for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1 && IsExifBlock(m->data, m->data_length))
      return ReadExifOrientation(m->data, m->data_length);
  return 1;
}

}  // namespace

uint32_t JpegScaleNumerator(uint32_t width, uint32_t height, uint32_t minWidth,
                            uint32_t minHeight) {
  if (!minWidth && !minHeight) return 8;
  for (uint32_t n = 1; n < 8; n *= 2) {
    // libjpeg rounds a scaled side up.
    const uint64_t w = (uint64_t{width} * n + 7) / 8, h = (uint64_t{height} * n + 7) / 8;
    if (w >= minWidth && h >= minHeight) return n;
  }
  return 8;
}

bool ChooseJpegOutput(J_COLOR_SPACE fileSpace, JpegOutput& out) {
  switch (fileSpace) {
    case JCS_GRAYSCALE: out = {8, JCS_GRAYSCALE}; return true;
    case JCS_YCbCr:
    case JCS_RGB: out = {24, JCS_EXT_BGR}; return true;
    case JCS_CMYK:
    case JCS_YCCK: out = {24, JCS_CMYK}; return true;
    default: return false;
  }
}

bool ReadJpegHeader(JpegDecoder& d, CxFile& in, bool keepIcc) {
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

bool PrepareJpegPixels(JpegPixels& p, CxFile& in, const DecodeRequest& request,
                       std::string& error) {
  JpegDecoder& d = p.d;
  if (!ReadJpegHeader(d, in, true)) {
    error = JpegError(p);
    return false;
  }
  jpeg_decompress_struct& c = d.cinfo;
  if (!IsImageSizeAllowed(c.image_width, c.image_height)) {
    error = "JPEG: image size refused";
    return false;
  }
  JpegOutput out{};
  if (!ChooseJpegOutput(c.jpeg_color_space, out)) {
    error = "JPEG: unsupported colour space";
    return false;
  }
  c.out_color_space = out.space;
  uint32_t minWidth = 0, minHeight = 0;
  request.StoredMinimumSize(d.orientation, minWidth, minHeight);
  if (!ScaleOutput(d, minWidth, minHeight)) {
    error = JpegError(p);
    return false;
  }
  p.width = c.output_width;
  p.height = c.output_height;
  p.bpp = out.bpp;
  if (d.icc) p.profile.assign(d.icc, d.icc + d.iccLength);
  if (out.space == JCS_CMYK) {
    // Adobe applications store CMYK inverted (255 means no ink), others plainly.
    p.cmyk = std::make_unique<CmykToSrgb>(p.profile, c.saw_Adobe_marker != 0);
    p.cmykRow.resize(4 * static_cast<size_t>(c.output_width));
    // The pixels are no longer in the profile's colour space.
    p.profile = p.cmyk->UsesProfile() ? SrgbIccProfile() : std::vector<uint8_t>{};
  }
  return true;
}

void SetJpegFacts(const JpegPixels& p, CxImage& image) {
  image.SetOriginalSize(p.d.cinfo.image_width, p.d.cinfo.image_height);
  image.SetExifOrientation(p.d.orientation);
  image.SetIccProfile(std::vector<uint8_t>(p.profile));
}

bool StartJpegPixels(JpegPixels& p) {
  jpeg_decompress_struct& c = p.d.cinfo;
  if (setjmp(p.d.err.jump)) return false;
  jpeg_start_decompress(&c);  // reads every scan of a progressive file
  if (c.output_width != p.width || c.output_height != p.height)
    JpegFail(reinterpret_cast<j_common_ptr>(&c), "unexpected output size");
  return true;
}

JDIMENSION ReadJpegRows(JpegPixels& p, JSAMPROW* rows, JDIMENSION count) {
  jpeg_decompress_struct& c = p.d.cinfo;
  if (setjmp(p.d.err.jump)) return 0;
  JSAMPROW cmykRow = p.cmyk ? p.cmykRow.data() : nullptr;
  JDIMENSION n = std::min(count, c.output_height - c.output_scanline);
  if (cmykRow) n = std::min<JDIMENSION>(n, 1);
  // Our source never suspends, so no rows means no progress: stop.
  const JDIMENSION got = n == 0 ? 0 : jpeg_read_scanlines(&c, cmykRow ? &cmykRow : rows, n);
  if (got == 0) JpegFail(reinterpret_cast<j_common_ptr>(&c), "decoder made no progress");
  if (cmykRow) p.cmyk->Convert(cmykRow, rows[0], c.output_width);
  return got;
}

bool FinishJpegPixels(JpegPixels& p) {
  if (setjmp(p.d.err.jump)) return false;
  jpeg_finish_decompress(&p.d.cinfo);  // reads up to the end marker
  return true;
}

std::string JpegError(const JpegPixels& p) { return std::string("JPEG: ") + p.d.err.message; }

bool DecodeJpeg(CxFile& in, CxImage& image, const DecodeRequest& request) {
  JpegPixels p;
  std::string error;
  if (!PrepareJpegPixels(p, in, request, error)) {
    image.SetLastError(error);
    return false;
  }
  if (!image.Create(p.width, p.height, p.bpp, kFormatJpeg)) return false;
  SetJpegFacts(p, image);
  if (!StartJpegPixels(p)) return Failed(image, p);
  // Straight into the image's rows, kJpegRowsPerCall at a time.
  for (uint32_t y = 0; y < p.height;) {
    JSAMPROW rows[kJpegRowsPerCall];
    const uint32_t count = std::min(kJpegRowsPerCall, p.height - y);
    for (uint32_t i = 0; i < count; ++i) rows[i] = image.ScanLine(y + i);
    const JDIMENSION got = ReadJpegRows(p, rows, count);
    if (got == 0) return Failed(image, p);
    y += got;
  }
  if (!FinishJpegPixels(p)) return Failed(image, p);
  image.SetIncomplete(p.d.source.endedEarly);
  return true;
}
