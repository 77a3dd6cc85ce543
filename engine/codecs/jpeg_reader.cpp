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

bool Failed(CxImage& image, const JpegErrorManager& err) {
  image.SetLastError(std::string("JPEG: ") + err.message);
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

// Decodes into the image, created at the output size. cmykRow: a row of
// 4 * width samples when the output is CMYK (turned into colours by cmyk),
// else null.
bool ReadPixels(JpegDecoder& d, CxImage& image, JSAMPLE* cmykRow, const CmykToSrgb* cmyk) {
  if (setjmp(d.err.jump)) return false;
  jpeg_decompress_struct& c = d.cinfo;
  jpeg_start_decompress(&c);  // reads every scan of a progressive file
  if (c.output_width != image.GetWidth() || c.output_height != image.GetHeight())
    JpegFail(reinterpret_cast<j_common_ptr>(&c), "unexpected output size");
  while (c.output_scanline < c.output_height) {
    const JDIMENSION y = c.output_scanline;
    JSAMPROW rows[kJpegRowsPerCall];
    JDIMENSION count = 1;
    if (cmykRow) {
      rows[0] = cmykRow;
    } else {
      count = std::min(kJpegRowsPerCall, c.output_height - y);
      for (JDIMENSION i = 0; i < count; ++i) rows[i] = image.ScanLine(y + i);
    }
    // Our source never suspends, so no rows means no progress: stop.
    if (jpeg_read_scanlines(&c, rows, count) == 0)
      JpegFail(reinterpret_cast<j_common_ptr>(&c), "decoder made no progress");
    if (cmykRow) cmyk->Convert(cmykRow, image.ScanLine(y), c.output_width);
  }
  jpeg_finish_decompress(&c);  // reads up to the end marker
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

bool DecodeJpeg(CxFile& in, CxImage& image, const DecodeRequest& request) {
  JpegDecoder d;
  if (!ReadJpegHeader(d, in, true)) return Failed(image, d.err);
  jpeg_decompress_struct& c = d.cinfo;
  if (!IsImageSizeAllowed(c.image_width, c.image_height)) {
    image.SetLastError("JPEG: image size refused");
    return false;
  }
  JpegOutput out{};
  if (!ChooseJpegOutput(c.jpeg_color_space, out)) {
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
  std::vector<uint8_t> profile;
  if (d.icc) profile.assign(d.icc, d.icc + d.iccLength);
  std::vector<JSAMPLE> cmykRow;
  std::unique_ptr<CmykToSrgb> cmyk;
  if (out.space == JCS_CMYK) {
    // Adobe applications store CMYK inverted (255 means no ink), others plainly.
    cmyk = std::make_unique<CmykToSrgb>(profile, c.saw_Adobe_marker != 0);
    cmykRow.resize(4 * static_cast<size_t>(c.output_width));
    // The pixels are no longer in the profile's colour space.
    profile = cmyk->UsesProfile() ? SrgbIccProfile() : std::vector<uint8_t>{};
  }
  image.SetIccProfile(std::move(profile));
  if (!ReadPixels(d, image, cmyk ? cmykRow.data() : nullptr, cmyk.get()))
    return Failed(image, d.err);
  image.SetIncomplete(d.source.endedEarly);
  return true;
}
