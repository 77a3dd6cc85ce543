// JPEG encoding through libjpeg-turbo, colour rows straight from the row
// source (JCS_EXT_BGR), palette rows through one converted row; the metadata
// segments and the ICC profile between the JFIF segment and the frame.
#include <algorithm>
#include <iterator>
#include <vector>

#include "codecs/grey_encoding.h"
#include "codecs/jpeg_codec.h"
#include "codecs/jpeg_encoder.h"
#include "codecs/jpeg_fitted_entropy.h"
#include "codecs/jpeg_glue.h"
#include "metadata/jpeg_metadata_segments.h"

namespace {

// How image rows become encoder input.
enum class JpegInput { Bgr, GreyPalette, ColourPalette };

void PaletteRow(const ImageRows& rows, const uint8_t* row, JpegInput input, JSAMPLE* out) {
  for (uint32_t x = 0; x < rows.Width(); ++x) {
    const RgbQuad c = rows.Facts().GetPaletteColor(rows.IndexAt(row, x));
    if (input == JpegInput::GreyPalette) {
      out[x] = c.rgbRed;
    } else {
      out[3 * x] = c.rgbBlue;
      out[3 * x + 1] = c.rgbGreen;
      out[3 * x + 2] = c.rgbRed;
    }
  }
}

// rowBuffer: 3 * width samples for palette input, else unused. The
// segments are made before, so that nothing here needs a destructor.
bool EncodeWithStandardTables(JpegEncoder& e, ImageRows& source, JpegInput input,
                              JSAMPLE* rowBuffer, const std::vector<JpegMarkerSegment>& segments) {
  const CxImage& image = source.Facts();
  if (setjmp(e.err.jump)) return false;
  const bool grey = input == JpegInput::GreyPalette;
  JpegFrameSetup frame;
  frame.width = source.Width();
  frame.height = source.Height();
  frame.grey = grey;
  frame.quality = image.GetJpegQuality();
  frame.segments = &segments;
  frame.icc = &ProfileToWrite(image, grey);
  StartJpegFrame(e, frame);
  jpeg_compress_struct& c = e.cinfo;
  while (c.next_scanline < c.image_height) {
    const JDIMENSION y = c.next_scanline;
    JSAMPROW rows[kJpegRowsPerCall];
    JDIMENSION count = 1;
    if (input == JpegInput::Bgr) {
      count = std::min({kJpegRowsPerCall, c.image_height - y, source.RowsTogether(y)});
      // libjpeg only reads input rows; its interface just lacks the const.
      for (JDIMENSION i = 0; i < count; ++i) rows[i] = const_cast<JSAMPLE*>(source.Row(y + i));
    } else {
      PaletteRow(source, source.Row(y), input, rowBuffer);
      rows[0] = rowBuffer;
    }
    if (jpeg_write_scanlines(&c, rows, count) == 0)
      JpegFail(reinterpret_cast<j_common_ptr>(&c), "encoder made no progress");
  }
  jpeg_finish_compress(&c);
  return true;
}

}  // namespace

uint64_t ExpectedJpegBytes(uint32_t width, uint32_t height, int quality) {
  // Bytes a pixel (in thousandths) of files with the standard Huffman
  // tables, by quality up to: twice what detailed 4000 x 3000 photographs
  // take (0.26 at 85 with 4:2:0, 0.44 at 95 and 0.80 at 100 with 4:4:4).
  // Noise takes more (0.76 at 85, 2.4 at 95, 4.1 at 100); the buffers then
  // grow past the estimate.
  struct QualityBytes {
    int quality;
    uint64_t milliBytesPerPixel;
  };
  constexpr QualityBytes kBytes[] = {{50, 110}, {70, 210},  {80, 240},  {89, 560},
                                     {95, 890}, {98, 1200}, {100, 1610}};
  // Tables, frame and scan headers, the JFIF segment.
  constexpr uint64_t kHeaderBytes = 4096;
  uint64_t milli = kBytes[std::size(kBytes) - 1].milliBytesPerPixel;
  for (const QualityBytes& q : kBytes)
    if (quality <= q.quality) {
      milli = q.milliBytesPerPixel;
      break;
    }
  return uint64_t{width} * height * milli / 1000 + kHeaderBytes;
}

uint64_t JpegEncoderBytes(uint32_t width, uint32_t height, int quality) {
  // The scan's symbols as our entropy encoder keeps them, and the file,
  // reserved at its exact size. libjpeg's own working memory for a row of
  // blocks is a few hundred kilobytes at most.
  const uint64_t file = ExpectedJpegBytes(width, height, quality);
  return ExpectedSymbolBytes(file) + file;
}

bool EncodeJpeg(CxFile& out, const CxImage& image) {
  FrameRows rows(image);
  return EncodeJpegRows(out, rows);
}

bool EncodeJpegRows(CxFile& out, ImageRows& rows) {
  const CxImage& image = rows.Facts();
  if (!image.IsValid()) return false;
  JpegInput input = JpegInput::Bgr;
  if (image.GetBpp() <= 8)
    input = JpegEncodesAsGrey(image) ? JpegInput::GreyPalette : JpegInput::ColourPalette;
  std::vector<JSAMPLE> row(input == JpegInput::Bgr ? 0 : 3 * static_cast<size_t>(rows.Width()));
  const MetadataBlocks* metadata = image.GetMetadataToWrite();
  const std::vector<JpegMarkerSegment> segments =
      metadata ? JpegMetadataSegments(*metadata) : std::vector<JpegMarkerSegment>{};
  JpegEncoder e;
  return EncodeWithStandardTables(e, rows, input, row.data(), segments) &&
         WriteFinishedJpeg(e, out);
}
