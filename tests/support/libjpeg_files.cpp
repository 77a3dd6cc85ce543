/*
 * Encodes and decodes JPEG data in memory through libjpeg. One writer does the whole set-up; the
 * variant with fitted entropy coding hooks into it through afterStart, then hands the bytes it
 * gets back and the collected entropy state to the assembler. The decoder swaps libjpeg's exit on
 * an error for a long jump and reports failure as empty samples, while the writer keeps the
 * standard handler, which ends the process.
 */
#include "libjpeg_files.h"

#include "codecs/jpeg_fitted_entropy.h"

#include <csetjmp>
#include <cstdlib>

std::vector<uint8_t> WriteJpegWithLibjpeg(const JpegSamples& samples,
                                          const LibjpegOptions& options) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // Set before jpeg_create_compress, which already reports its errors through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = samples.width;
  c.image_height = samples.height;
  c.input_components = samples.components;
  c.in_color_space = samples.components == 1   ? JCS_GRAYSCALE
                     : samples.components == 3 ? JCS_RGB
                                               : JCS_CMYK;
  // The defaults follow from in_color_space, so that comes first and every override after.
  // jpeg_set_colorspace in turn resets the Adobe flag and the sampling factors, so those are
  // changed behind it.
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, options.space);
  if (!options.adobe) c.write_Adobe_marker = FALSE;
  jpeg_set_quality(&c, options.quality, TRUE);
  // In YCbCr the first component is luma, 2x2 against 1x1 chroma by default; 1x1 for all three
  // gives 4:4:4.
  if (options.fullChroma) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
  if (options.progressive) jpeg_simple_progression(&c);
  c.arith_code = options.arithmetic ? TRUE : FALSE;
  c.optimize_coding = options.optimize ? TRUE : FALSE;
  c.restart_in_rows = options.restartRows;
  jpeg_start_compress(&c, TRUE);
  // jpeg_start_compress creates the modules, so one replaced earlier would be overwritten. The
  // profile and markers below also belong between this call and the first scanline.
  if (options.afterStart) options.afterStart(&c);
  if (!options.icc.empty())
    jpeg_write_icc_profile(&c, options.icc.data(), static_cast<unsigned>(options.icc.size()));
  const std::vector<JOCTET> marker(65000, 0x5A);
  for (int i = 0; i < options.bigMarkers; ++i)
    jpeg_write_marker(&c, JPEG_APP0 + 1, marker.data(), static_cast<unsigned>(marker.size()));
  while (c.next_scanline < c.image_height) {
    auto* row = const_cast<JSAMPLE*>(samples.data.data() + static_cast<size_t>(c.next_scanline) *
                                                               samples.width * samples.components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // Finishing has flushed the last bytes and set out and size. The buffer came from malloc and
  // jpeg_destroy_compress does not free it, hence the copy and the free.
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  jpeg_destroy_compress(&c);
  return bytes;
}

namespace {

// pub must stay the first member: libjpeg hands back a pointer to it, which is cast to the whole
// struct.
struct ReferenceErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void JumpOut(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ReferenceErrors*>(cinfo->err)->jump, 1);
}

void Silent(j_common_ptr) {}

// Locals that need no destructor only: a libjpeg error jumps out.
bool ReadInto(jpeg_decompress_struct& d, const std::vector<uint8_t>& bytes, JpegSamples& out) {
  // Returns 0 when set and 1 after JumpOut, so it must precede the first call that can fail.
  if (setjmp(reinterpret_cast<ReferenceErrors*>(d.err)->jump)) return false;
  jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d, TRUE);
  if (d.jpeg_color_space != JCS_GRAYSCALE) d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  out.width = d.output_width;
  out.height = d.output_height;
  out.components = d.output_components;
  out.data.resize(static_cast<size_t>(out.width) * out.height * out.components);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out.data.data() + static_cast<size_t>(d.output_scanline) * out.width *
                                         static_cast<size_t>(out.components);
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  return true;
}

}  // namespace

std::vector<uint8_t> WriteJpegWithFittedEntropy(const JpegSamples& samples,
                                                LibjpegOptions options) {
  JpegFittedEntropy entropy;
  // The hook holds entropy by reference, which outlives the call below. It replaces any hook the
  // caller set, in this function's own copy of the options.
  options.afterStart = [&entropy](j_compress_ptr c) { InstallFittedEntropy(c, entropy); };
  const std::vector<uint8_t> headers = WriteJpegWithLibjpeg(samples, options);
  std::vector<uint8_t> file;
  if (!AssembleFittedJpeg(entropy, headers, file)) file.clear();
  return file;
}

JpegSamples DecodeJpegWithLibjpeg(const std::vector<uint8_t>& bytes) {
  jpeg_decompress_struct d;
  ReferenceErrors err;
  d.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JumpOut;
  err.pub.output_message = Silent;
  jpeg_create_decompress(&d);
  JpegSamples out;
  // A failure half-way leaves a size and some rows behind, so they are dropped. The decompressor
  // is destroyed on both paths.
  if (!ReadInto(d, bytes, out)) out = JpegSamples{};
  jpeg_destroy_decompress(&d);
  return out;
}
