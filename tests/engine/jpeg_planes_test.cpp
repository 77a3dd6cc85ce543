// Turning a JPEG through its YCbCr planes against the way through a colour
// frame (decode, turn, encode), and against libjpeg's own chroma halving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "codecs/codec.h"
#include "codecs/jpeg_planes.h"
#include "image/cx_image.h"
#include "pixels/plane_mapping.h"
#include "test_images.h"

namespace {

constexpr ImageTurn kTurns[] = {ImageTurn::kNone,       ImageTurn::kMirror,    ImageTurn::kHalf,
                                ImageTurn::kFlip,       ImageTurn::kTranspose, ImageTurn::kRight,
                                ImageTurn::kTransverse, ImageTurn::kLeft};

// The engine writes 4:4:4 from quality 90 and 4:2:0 below.
enum class Source { kFull, kHalf, kGrey };

// Smooth colours with an edge, as in a photo; grey when the source is.
CxImage PhotoLike(uint32_t width, uint32_t height, bool grey) {
  CxImage image;
  image.Create(width, height, grey ? 8 : 24);  // 8 bits: a grey palette
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const double fx = x, fy = y;
      const auto level = [](double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); };
      const double edge = x * 3 > width * 2 ? 60.0 : 0.0;
      const uint8_t r = level(120 + 90 * std::sin(fx / 9) * std::cos(fy / 13) + edge);
      if (grey) {
        image.ScanLine(y)[x] = r;
        continue;
      }
      const uint8_t g = level(110 + 80 * std::cos((fx + fy) / 17) - edge);
      const uint8_t b = level(130 + 70 * std::sin(fy / 7 - fx / 23));
      image.SetPixelColor(x, y, RgbQuad{b, g, r, 0});
    }
  return image;
}

std::vector<uint8_t> SourceJpeg(Source source, uint32_t width, uint32_t height) {
  CxImage image = PhotoLike(width, height, source == Source::kGrey);
  image.SetJpegQuality(source == Source::kHalf ? 80 : 95);
  return EncodeToBytes(image, kFormatJpeg);
}

// Through the planes; empty when the file does not go that way.
std::vector<uint8_t> TurnedThroughPlanes(const std::vector<uint8_t>& jpeg, ImageTurn turn,
                                         int quality) {
  CxMemFile in(jpeg.data(), jpeg.size());
  JpegPlanesReader reader;
  EXPECT_TRUE(reader.ReadHeader(in));
  const StoredSampling held =
      HeldSampling(reader.Sampling(), reader.Width(), reader.Height(), turn, quality);
  JpegPlanes planes;
  if (held == StoredSampling::kOther || !reader.ReadPlanes(held, turn, planes)) return {};
  CxMemFile out;
  EXPECT_TRUE(EncodeJpegPlanes(out, planes, turn, quality, nullptr));
  return out.TakeBuffer();
}

// Through a frame, as a conversion does without planes.
CxImage TurnedThroughFrame(const std::vector<uint8_t>& jpeg, ImageTurn turn, int quality) {
  CxImage image;
  image.SetAutoOrient(false);
  EXPECT_TRUE(image.Decode(jpeg.data(), jpeg.size(), kFormatJpeg));
  EXPECT_TRUE(image.Turn(turn));
  image.SetJpegQuality(static_cast<uint8_t>(quality));
  return DecodeFromBytes(EncodeToBytes(image, kFormatJpeg));
}

CxImage TurnedSource(const std::vector<uint8_t>& jpeg, ImageTurn turn) {
  CxImage image = DecodeFromBytes(jpeg);
  EXPECT_TRUE(image.Turn(turn));
  return image;
}

struct PlanesCase {
  const char* name;
  Source source;
  uint32_t width, height;
  int quality;
};

std::string Describe(const PlanesCase& c, ImageTurn turn) {
  return std::string(c.name) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) +
         " q" + std::to_string(c.quality) + " turn " + std::to_string(static_cast<int>(turn));
}

// The two ways differ by the rounding of the colour conversions the planes
// skip, and, from a 4:2:0 source, by the frame's upsampling of the chroma
// before halving it again: the planes come out at least as close to the
// source. Where the planes cannot keep a 4:2:0 source's chroma (4:4:4
// output, or its grid turned a pixel off), nothing is written.
void CheckTurn(const PlanesCase& c, const std::vector<uint8_t>& jpeg, ImageTurn turn) {
  SCOPED_TRACE(Describe(c, turn));
  const std::vector<uint8_t> planes = TurnedThroughPlanes(jpeg, turn, c.quality);
  const bool offGrid =
      (TurnReversesColumns(turn) && c.width % 2) || (TurnReversesRows(turn) && c.height % 2);
  if (c.source == Source::kHalf && (c.quality >= 90 || offGrid)) {
    EXPECT_TRUE(planes.empty());
    return;
  }
  ASSERT_FALSE(planes.empty());
  const CxImage viaPlanes = DecodeFromBytes(planes);
  const CxImage viaFrame = TurnedThroughFrame(jpeg, turn, c.quality);
  ASSERT_EQ(viaPlanes.GetWidth(), viaFrame.GetWidth());
  ASSERT_EQ(viaPlanes.GetHeight(), viaFrame.GetHeight());
  EXPECT_EQ(viaPlanes.GetBpp(), viaFrame.GetBpp());
  const CxImage truth = TurnedSource(jpeg, turn);
  EXPECT_GE(Psnr(viaPlanes, viaFrame), 40.0);
  EXPECT_GE(Psnr(viaPlanes, truth), Psnr(viaFrame, truth) - 0.5);
}

// libjpeg's own reading of a 4:4:4 file as YCbCr samples, three a pixel.
std::vector<uint8_t> YccSamples(const std::vector<uint8_t>& jpeg) {
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_YCbCr;
  jpeg_start_decompress(&c);
  std::vector<uint8_t> samples(size_t{c.output_width} * c.output_height * 3);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = samples.data() + size_t{c.output_scanline} * c.output_width * 3;
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return samples;
}

// libjpeg's own writing of YCbCr samples, with the writer's settings: its
// colour conversion is then none, and its chroma halving its own.
std::vector<uint8_t> WrittenFromYcc(const std::vector<uint8_t>& samples, uint32_t width,
                                    uint32_t height, int quality) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &bytes, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = 3;
  c.in_color_space = JCS_YCbCr;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  c.optimize_coding = TRUE;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    auto* row = const_cast<JSAMPROW>(samples.data() + size_t{c.next_scanline} * width * 3);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> out(bytes, bytes + size);
  jpeg_destroy_compress(&c);
  std::free(bytes);
  return out;
}

}  // namespace

// A 4:4:4 file written at 4:2:0 halves its chroma before the turn, on the
// turned picture's grid: the file comes out byte for byte as libjpeg writes
// the turned samples, odd sides included. (Outputs 16-pixel wide, as the
// padding of the last chroma blocks is made the other way round.)
TEST(JpegPlanes, HalvedChromaIsLibjpegsOwnOnTheTurnedGrid) {
  struct Size {
    uint32_t width, height;
  };
  for (const Size size : {Size{48, 32}, Size{48, 33}, Size{33, 48}}) {
    const std::vector<uint8_t> jpeg = SourceJpeg(Source::kFull, size.width, size.height);
    const std::vector<uint8_t> ycc = YccSamples(jpeg);
    for (ImageTurn turn : kTurns) {
      const bool swap = TurnSwapsSides(turn);
      const uint32_t w = swap ? size.height : size.width, h = swap ? size.width : size.height;
      if (w % 16) continue;
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " turn " +
                   std::to_string(static_cast<int>(turn)));
      std::vector<uint8_t> turned(ycc.size());
      MapPlane<3>({const_cast<uint8_t*>(ycc.data()), static_cast<ptrdiff_t>(size.width) * 3},
                  {turned.data(), static_cast<ptrdiff_t>(w) * 3}, w, h,
                  MappingOf(turn, size.width, size.height));
      EXPECT_EQ(TurnedThroughPlanes(jpeg, turn, 85), WrittenFromYcc(turned, w, h, 85));
    }
  }
}

// Photo-like pictures of every sampling, tiny and odd sizes, turned all
// eight ways.
TEST(JpegPlanes, TurnedPlanesMatchTheTurnedFrame) {
  const PlanesCase cases[] = {
      {"4:4:4", Source::kFull, 1, 1, 85},   {"4:4:4", Source::kFull, 17, 9, 85},
      {"4:4:4", Source::kFull, 70, 41, 85}, {"4:4:4", Source::kFull, 17, 9, 95},
      {"4:4:4", Source::kFull, 70, 41, 95}, {"4:2:0", Source::kHalf, 1, 1, 85},
      {"4:2:0", Source::kHalf, 17, 9, 85},  {"4:2:0", Source::kHalf, 70, 42, 85},
      {"4:2:0", Source::kHalf, 70, 41, 95}, {"grey", Source::kGrey, 17, 9, 85},
      {"grey", Source::kGrey, 70, 41, 95},
  };
  for (const PlanesCase& c : cases) {
    const std::vector<uint8_t> jpeg = SourceJpeg(c.source, c.width, c.height);
    for (ImageTurn turn : kTurns) CheckTurn(c, jpeg, turn);
  }
  // Photo sizes, odd and even, a quarter turn each way.
  const PlanesCase full{"4:4:4", Source::kFull, 4001, 2999, 85};
  CheckTurn(full, SourceJpeg(full.source, full.width, full.height), ImageTurn::kRight);
  const PlanesCase half{"4:2:0", Source::kHalf, 4000, 3000, 85};
  CheckTurn(half, SourceJpeg(half.source, half.width, half.height), ImageTurn::kLeft);
}
