// The TIFF codec's signature test and header probe. Decoding is in
// tiff_reader.cpp, encoding in tiff_writer.cpp.
#include "codecs/tiff_codec.h"

#include <cstring>

#include "codecs/tiff_glue.h"
#include "codecs/tiff_reader.h"
#include "codecs/tiff_row_reader.h"

bool SniffTiff(const uint8_t* head, size_t size) {
  // A byte order mark ("II" little-endian, "MM" big-endian) followed by 42,
  // or 43 for BigTIFF, in that byte order (TIFF 6.0, section 2).
  static constexpr uint8_t kSignatures[][4] = {
      {'I', 'I', 42, 0}, {'M', 'M', 0, 42}, {'I', 'I', 43, 0}, {'M', 'M', 0, 43}};
  if (!head || size < 4) return false;
  for (const auto& signature : kSignatures)
    if (std::memcmp(head, signature, sizeof signature) == 0) return true;
  return false;
}

bool ProbeTiff(CxFile& in, ImageHeader& header) {
  TiffHandle tiff(in, TiffHandle::Mode::Read);
  TiffLayout layout;
  int32_t frames = 0;
  if (!OpenFirstTiffDirectory(tiff, layout, frames)) return false;
  header.type = kFormatTiff;
  header.width = layout.width;
  header.height = layout.height;
  header.bpp = layout.bpp;
  header.numFrames = frames;
  header.orientation = DirectoryOrientation(tiff);
  header.decoderBytes = TiffBandBytes(tiff, layout);
  // The direct paths read a band at a time; a palette's size is known once
  // every pixel is read, and libtiff's RGBA interface reads its own way.
  if (layout.kind == TiffLayout::Kind::Rgb || layout.kind == TiffLayout::Kind::Grey)
    header.rows = RowDecoding::AnyScale;
  return true;
}
