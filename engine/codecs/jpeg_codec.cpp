// The JPEG codec's signature test and header probe. Decoding is in
// jpeg_reader.cpp, encoding in jpeg_writer.cpp.
#include "codecs/jpeg_codec.h"

#include "codecs/jpeg_reader.h"

bool SniffJpeg(const uint8_t* head, size_t size) {
  return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

bool ProbeJpeg(CxFile& in, ImageHeader& header) {
  JpegDecoder d;
  JpegOutput out{};
  if (!ReadJpegHeader(d, in, false) || !ChooseJpegOutput(d.cinfo.jpeg_color_space, out))
    return false;
  header.width = d.cinfo.image_width;
  header.height = d.cinfo.image_height;
  header.bpp = out.bpp;
  header.numFrames = 1;
  header.orientation = d.orientation;
  return true;
}
