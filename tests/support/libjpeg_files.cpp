#include "libjpeg_files.h"

#include <cstdlib>

std::vector<uint8_t> WriteJpegWithLibjpeg(const JpegSamples& samples,
                                          const LibjpegOptions& options) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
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
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, options.space);
  if (!options.adobe) c.write_Adobe_marker = FALSE;
  jpeg_set_quality(&c, options.quality, TRUE);
  if (options.fullChroma) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
  if (options.progressive) jpeg_simple_progression(&c);
  c.arith_code = options.arithmetic ? TRUE : FALSE;
  c.restart_in_rows = options.restartRows;
  jpeg_start_compress(&c, TRUE);
  const std::vector<JOCTET> marker(65000, 0x5A);
  for (int i = 0; i < options.bigMarkers; ++i)
    jpeg_write_marker(&c, JPEG_APP0 + 1, marker.data(), static_cast<unsigned>(marker.size()));
  while (c.next_scanline < c.image_height) {
    auto* row = const_cast<JSAMPLE*>(samples.data.data() + static_cast<size_t>(c.next_scanline) *
                                                               samples.width * samples.components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  jpeg_destroy_compress(&c);
  return bytes;
}
