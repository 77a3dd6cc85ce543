/*
 * Writes a PNG into a byte vector from a plain description of its header, optional chunks and
 * packed rows. Everything set on the info struct goes out ahead of the image data, and the write
 * callback appends each piece libpng produces to the result.
 */
#include "libpng_files.h"

namespace {

void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

}  // namespace

std::vector<uint8_t> WritePngWithLibpng(const LibpngFile& file) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, file.width, file.height, file.bitDepth, file.colourType,
               file.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The file's rows must match its header: one vector for each line, each long enough for width
  // pixels at the given depth and colour type.
  if (!file.palette.empty())
    png_set_PLTE(png, info, file.palette.data(), static_cast<int>(file.palette.size()));
  if (!file.paletteAlpha.empty())
    png_set_tRNS(png, info, file.paletteAlpha.data(), static_cast<int>(file.paletteAlpha.size()),
                 nullptr);
  if (file.keyColour) png_set_tRNS(png, info, nullptr, 0, &*file.keyColour);
  if (file.ancillary) {
    // Far from the usual 0.45455, so a decoder that did apply the gamma would give visibly
    // different samples.
    png_set_gAMA(png, info, 0.2);
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("written by another program");
    png_set_text(png, info, &text, 1);
  }
  if (!file.icc.empty())
    png_set_iCCP(png, info, "test", 0, file.icc.data(), static_cast<png_uint_32>(file.icc.size()));
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  for (const std::vector<png_byte>& row : file.rows)
    pointers.push_back(const_cast<png_bytep>(row.data()));
  // png_write_image runs the Adam7 passes itself, so interlaced files take the same full rows.
  // libpng only reads them, which makes the const_cast above harmless.
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Grey and palette pixels fall to the default: one sample, a level or an index.
int PngChannels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}
