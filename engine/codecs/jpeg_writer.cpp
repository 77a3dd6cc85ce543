// JPEG encoding through libjpeg-turbo, colour rows straight from the row
// source (JCS_EXT_BGR), palette rows through one converted row; the metadata
// segments and the ICC profile between the JFIF segment and the frame.
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "codecs/grey_encoding.h"
#include "codecs/jpeg_codec.h"
#include "codecs/jpeg_glue.h"
#include "codecs/jpeg_huffman_recoder.h"
#include "metadata/jpeg_metadata_segments.h"

namespace {

// jpeg_write_icc_profile splits a profile into at most 255 APP2 markers.
constexpr size_t kMaxIccBytes = 255u * 65519u;

// From this quality on, colour is written with full-resolution chroma (4:4:4).
constexpr int kFullChromaQuality = 90;

struct JpegEncoder {
  jpeg_compress_struct cinfo{};
  JpegErrorManager err{};
  JpegMemoryDestination encoded{};  // the file with the standard Huffman tables

  JpegEncoder() { cinfo.err = InstallJpegErrors(err); }
  ~JpegEncoder() { jpeg_destroy_compress(&cinfo); }
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;
};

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
// expectedBytes: the size to reserve for the file.
bool EncodeWithStandardTables(JpegEncoder& e, ImageRows& source, JpegInput input,
                              JSAMPLE* rowBuffer, const std::vector<JpegMarkerSegment>& segments,
                              size_t expectedBytes) {
  const CxImage& image = source.Facts();
  if (setjmp(e.err.jump)) return false;
  jpeg_compress_struct& c = e.cinfo;
  jpeg_create_compress(&c);
  AttachJpegMemoryDestination(&c, e.encoded, expectedBytes);
  c.image_width = source.Width();
  c.image_height = source.Height();
  const bool grey = input == JpegInput::GreyPalette;
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&c);  // YCbCr with 4:2:0 subsampling for colour, baseline
  const int quality = std::max(1, static_cast<int>(image.GetJpegQuality()));
  jpeg_set_quality(&c, quality, TRUE);
  // At high qualities halving the chroma would cost more than the quantiser.
  if (quality >= kFullChromaQuality)
    c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
  // The Huffman tables are fitted afterwards, from the encoded bytes: libjpeg
  // would keep every coefficient of the image to fit them.
  c.optimize_coding = FALSE;
  jpeg_start_compress(&c, TRUE);
  for (const JpegMarkerSegment& segment : segments)
    jpeg_write_marker(&c, segment.marker, segment.payload.data(),
                      static_cast<unsigned int>(segment.payload.size()));
  const std::vector<uint8_t>& icc = ProfileToWrite(image, grey);
  if (!icc.empty() && icc.size() <= kMaxIccBytes)
    jpeg_write_icc_profile(&c, icc.data(), static_cast<unsigned int>(icc.size()));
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
  // The file with the standard tables, in a buffer reserved at the expected
  // size, and the re-coded file, reserved at the size of the first (fitted
  // tables make it smaller). libjpeg's own working memory for a row of
  // blocks is a few hundred kilobytes at most.
  return 2 * ExpectedJpegBytes(width, height, quality);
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
  size_t segmentBytes = ProfileToWrite(image, input == JpegInput::GreyPalette).size();
  for (const JpegMarkerSegment& segment : segments) segmentBytes += 4 + segment.payload.size();
  const uint64_t expected =
      ExpectedJpegBytes(rows.Width(), rows.Height(), image.GetJpegQuality()) + segmentBytes;
  JpegEncoder e;
  if (!EncodeWithStandardTables(e, rows, input, row.data(), segments, expected)) return false;
  return WriteJpegWithFittedTables(out, std::move(e.encoded.bytes));
}
