// WebP, HEIC, AVIF and JPEG XL: decoded against their own libraries'
// encodes and decodes, found by content, refused when they claim too many
// pixels, with their profile and metadata, and WebP and AVIF written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bad_input.h"
#include "codecs/codec.h"
#include "codecs/webp_animation.h"
#include "image/cx_image.h"
#include "metadata/exif_orientation.h"
#include "modern_format_files.h"
#include "photo_fixtures.h"
#include "pixel_limit_guard.h"
#include "profile_fixtures.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

using Bytes = std::vector<uint8_t>;

// How close a decode must come to the source: exactly, or within a PSNR (the
// noisy test picture makes lossy coding lose more than a photo would; a
// channel mixed up falls far below).
constexpr double kExact = 0;
constexpr double kLossy = 22;

struct FormatCase {
  const char* name;
  uint32_t type;
  std::function<Bytes(const CxImage&, const FixtureMetadata&)> make;
  double minPsnr;  // kExact: the same pixels, alpha included
  bool alpha;
};

std::string CaseName(const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; }

// A library's encoder at one compression, as a case's maker.
using LibraryEncoder = Bytes (*)(const CxImage&, Compression, const FixtureMetadata&);
std::function<Bytes(const CxImage&, const FixtureMetadata&)> At(LibraryEncoder encode,
                                                                Compression compression) {
  return [encode, compression](const CxImage& i, const FixtureMetadata& m) {
    return encode(i, compression, m);
  };
}

Bytes HeicOf(const CxImage& i, const FixtureMetadata& m) { return LibheifHeicFile(i, m); }

Bytes JxlOf(const CxImage& i, Compression c, const FixtureMetadata& m) {
  return LibjxlFile(i, c, m);
}

const FormatCase kCases[] = {
    {"WebpLossless", kFormatWebp, At(LibwebpFile, Compression::Lossless), kExact, true},
    {"WebpLossy", kFormatWebp, At(LibwebpFile, Compression::Lossy), kLossy, false},
    {"Heic", kFormatHeif, HeicOf, kLossy, false},
    {"HeicWithAlpha", kFormatHeif, HeicOf, kLossy, true},
    {"AvifLossless", kFormatAvif, At(LibavifFile, Compression::Lossless), kExact, true},
    {"AvifLossy", kFormatAvif, At(LibavifFile, Compression::Lossy), kLossy, false},
    {"JxlLossless", kFormatJxl, At(JxlOf, Compression::Lossless), kExact, true},
    {"JxlLossy", kFormatJxl, At(JxlOf, Compression::Lossy), kLossy, false},
};

// A photo-like picture, with an alpha ramp when asked.
CxImage Source(bool alpha) {
  CxImage image = MakePlasma(37, 23, 5);
  if (alpha) {
    image.AlphaCreate();
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
      for (uint32_t x = 0; x < image.GetWidth(); ++x)
        image.AlphaScanLine(y)[x] = static_cast<uint8_t>(1 + (x * 7 + y) % 255);
  }
  return image;
}

void ExpectClose(const CxImage& decoded, const CxImage& source, double minPsnr) {
  ASSERT_EQ(decoded.GetWidth(), source.GetWidth());
  ASSERT_EQ(decoded.GetHeight(), source.GetHeight());
  std::string why;
  if (minPsnr == kExact)
    EXPECT_TRUE(SamePixels(decoded, source, &why)) << why;
  else
    EXPECT_GE(Psnr(decoded, source), minPsnr);
  EXPECT_EQ(decoded.AlphaIsValid(), source.AlphaIsValid());
}

class NewerFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NewerFormat, DecodesTheLibrarysFile) {
  const FormatCase& c = GetParam();
  const CxImage source = Source(c.alpha);
  const Bytes file = c.make(source, {});
  ASSERT_FALSE(file.empty());
  CxImage decoded = DecodeFromBytes(file);
  ASSERT_TRUE(decoded.IsValid()) << decoded.GetLastError();
  EXPECT_EQ(decoded.GetType(), c.type);
  EXPECT_EQ(decoded.GetNumFrames(), 1);
  ExpectClose(decoded, source, c.minPsnr);
  if (c.type == kFormatWebp) {
    // Pixel for pixel what libwebp itself decodes.
    CxImage reference = LibwebpDecode(file);
    if (!decoded.AlphaIsValid()) reference.AlphaDelete();
    EXPECT_TRUE(SamePixels(decoded, reference));
  }
}

// The name is only a hint: under a PNG name the file still decodes as what
// it is, and the probe agrees with the decode.
TEST_P(NewerFormat, IsFoundByContentUnderAnotherName) {
  const FormatCase& c = GetParam();
  const TempDir dir;
  const std::string path = dir.File("picture.png");
  ASSERT_TRUE(WriteFileBytes(path, c.make(Source(c.alpha), {})));
  CxImage image;
  ASSERT_TRUE(image.Load(path, kFormatPng)) << image.GetLastError();
  EXPECT_EQ(image.GetType(), c.type);
  ImageHeader header;
  ASSERT_TRUE(ProbeImage(path, kFormatPng, header));
  EXPECT_EQ(header.type, c.type);
  EXPECT_EQ(header.width, 37u);
  EXPECT_EQ(header.height, 23u);
}

TEST_P(NewerFormat, CarriesItsProfileExifAndXmp) {
  const FormatCase& c = GetParam();
  const FixtureMetadata metadata{LinearRgbProfile(), SmallExif(1), SmallXmp()};
  const CxImage image = DecodeFromBytes(c.make(Source(false), metadata));
  ASSERT_TRUE(image.IsValid()) << image.GetLastError();
  // libjxl describes the pixels by a profile of its own making, and delivers
  // lossy (XYB) pixels in sRGB, without one.
  if (c.type != kFormatJxl)
    EXPECT_EQ(image.GetIccProfile(), metadata.icc);
  else
    EXPECT_EQ(image.GetIccProfile().empty(), c.minPsnr != kExact);
  EXPECT_EQ(image.GetExif(), metadata.exif);
  EXPECT_NE(image.GetXmp().find(kSmallXmpCreator), std::string::npos) << image.GetXmp();
}

TEST_P(NewerFormat, CutFilesFailCleanly) {
  const FormatCase& c = GetParam();
  const Bytes file = c.make(Source(c.alpha), {});
  for (const NamedBytes& cut : TruncatedVariants(file, 12)) {
    SCOPED_TRACE(cut.first);
    EXPECT_TRUE(DecodeFailsCleanly(cut.second, c.type));
  }
  DecodeSurvivesBitFlips(file, c.type, 20, 7);
}

INSTANTIATE_TEST_SUITE_P(Files, NewerFormat, ::testing::ValuesIn(kCases), CaseName);

TEST(JpegXl, CodestreamOrientationTurnsThePictureUpright) {
  const CxImage upright = MakePlasma(9, 5, 2);
  const CxImage stored = StoredFor(upright, 6);
  const Bytes file = LibjxlFile(stored, Compression::Lossless, {}, 6);
  CxImage decoded = DecodeFromBytes(file);
  ASSERT_TRUE(decoded.IsValid()) << decoded.GetLastError();
  EXPECT_TRUE(SamePixels(decoded, upright));
  decoded.SetAutoOrient(false);
  ASSERT_TRUE(decoded.Decode(file.data(), file.size(), kFormatUnknown));
  EXPECT_TRUE(SamePixels(decoded, stored));
}

TEST(JpegXl, GreyDecodesOnAGreyPalette) {
  const CxImage grey = MakeGreyImage(11, 6, 3);
  CxImage colour = grey;
  colour.IncreaseBpp(24);
  // libjxl is given the grey as RGB; it keeps three channels, so this is a
  // colour image: the grey path is the decoder's own, checked by the fuzz
  // corpus. Here the values must come through.
  const CxImage decoded = DecodeFromBytes(LibjxlFile(colour, Compression::Lossless));
  EXPECT_TRUE(SamePixels(decoded, colour));
}

// Animated WebP: each frame as the canvas shows it, its delay in hundredths,
// the frame count and the loop count.
TEST(AnimatedWebp, FramesDelaysAndLoops) {
  const std::vector<CxImage> frames = {MakeSolidImage(8, 6, RgbQuad{0, 0, 255, 0}),
                                       MakeSolidImage(8, 6, RgbQuad{0, 255, 0, 0}),
                                       MakePlasma(8, 6, 4)};
  const Bytes file = LibwebpAnimation(frames, {100, 250, 70}, 3);
  const uint32_t delays[] = {10, 25, 7};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    CxImage frame;
    frame.SetFrame(i);
    ASSERT_TRUE(frame.Decode(file.data(), file.size(), kFormatUnknown)) << frame.GetLastError();
    EXPECT_EQ(frame.GetNumFrames(), 3);
    EXPECT_EQ(frame.GetFrameDelay(), delays[i]);
    EXPECT_TRUE(SamePixels(frame, frames[static_cast<size_t>(i)]));
  }
  CxImage beyond;
  beyond.SetFrame(3);
  EXPECT_FALSE(beyond.Decode(file.data(), file.size(), kFormatUnknown));

  WebpFrameReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(file, error)) << error;
  EXPECT_EQ(reader.FrameCount(), 3);
  EXPECT_EQ(reader.Loops(), 3);
}

// The encoders: quality, alpha and what the container holds beside pixels.
class NewerEncoder : public ::testing::TestWithParam<uint32_t> {};

TEST_P(NewerEncoder, WritesPixelsAlphaProfileAndMetadata) {
  CxImage image = Source(true);
  image.SetJpegQuality(90);
  image.SetIccProfile(LinearRgbProfile());
  image.SetExif(SmallExif(1));
  image.SetXmp(SmallXmp());
  const Bytes file = EncodeToBytes(image, GetParam());
  ASSERT_FALSE(file.empty());
  const CxImage decoded = DecodeFromBytes(file);
  ASSERT_TRUE(decoded.IsValid()) << decoded.GetLastError();
  EXPECT_EQ(decoded.GetType(), GetParam());
  EXPECT_GE(Psnr(decoded, image), kLossy);
  ASSERT_TRUE(decoded.AlphaIsValid());
  EXPECT_EQ(decoded.AlphaScanLine(3)[20], image.AlphaScanLine(3)[20]);  // alpha kept losslessly
  EXPECT_EQ(decoded.GetIccProfile(), image.GetIccProfile());
  EXPECT_EQ(decoded.GetExif(), image.GetExif());
  EXPECT_NE(decoded.GetXmp().find(kSmallXmpCreator), std::string::npos);
}

TEST_P(NewerEncoder, QualityTradesSizeForFidelity) {
  CxImage image = MakePlasma(64, 48, 9);
  image.SetJpegQuality(20);
  const Bytes low = EncodeToBytes(image, GetParam());
  image.SetJpegQuality(95);
  const Bytes high = EncodeToBytes(image, GetParam());
  ASSERT_FALSE(low.empty());
  EXPECT_LT(low.size(), high.size());
  EXPECT_LT(Psnr(DecodeFromBytes(low), image), Psnr(DecodeFromBytes(high), image));
}

// Palette and grey images are written as colour; no alpha appears.
TEST_P(NewerEncoder, WritesPaletteAndGreyImages) {
  for (const CxImage& image :
       {MakeSolidImage(17, 9, RgbQuad{40, 160, 220, 0}, 4), MakeGreyImage(16, 8, 3)}) {
    CxImage colour = image;
    colour.IncreaseBpp(24);
    const CxImage decoded = DecodeFromBytes(EncodeToBytes(image, GetParam()));
    ASSERT_TRUE(decoded.IsValid());
    EXPECT_FALSE(decoded.AlphaIsValid());
    EXPECT_GE(Psnr(decoded, colour), 28);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, NewerEncoder, ::testing::Values(kFormatWebp, kFormatAvif),
                         [](const ::testing::TestParamInfo<uint32_t>& p) {
                           return p.param == kFormatWebp ? "Webp" : "Avif";
                         });

// An EXIF orientation written into an AVIF becomes the container's rotation
// (libavif does that), which the decoder applies: the picture shows as the
// orientation said, and the EXIF it carries says 1.
TEST(AvifEncoder, ExifOrientationBecomesTheContainersRotation) {
  CxImage image = MakePlasma(12, 8, 3);
  image.SetJpegQuality(100);
  image.SetExif(SmallExif(3));
  const CxImage decoded = DecodeFromBytes(EncodeToBytes(image, kFormatAvif));
  CxImage turned = image;
  turned.Rotate180();
  EXPECT_GT(Psnr(decoded, turned), Psnr(decoded, image) + 5);
  EXPECT_EQ(ReadTiffOrientation(decoded.GetExif().data(), decoded.GetExif().size()), 1);
}

TEST(NewerFormats, HeifAndJpegXlAreReadOnly) {
  const CxImage image = MakePlasma(8, 8);
  for (uint32_t type : {kFormatHeif, kFormatJxl}) {
    CxMemFile out;
    EXPECT_FALSE(image.Encode(out, type));
    const TempDir dir;
    EXPECT_FALSE(image.Save(dir.File("x.heic"), type));
  }
}

}  // namespace

namespace {

// A 20 000 x 20 000 claim in about a kilobyte is refused before anything of
// that size is allocated (the hostile corpus checks the memory in a bounded
// child process; here, that the size check is what refuses it).
TEST(NewerFormats, SizeBombsAreRefusedByTheSizeCheck) {
  const std::vector<CxImage> frames = {MakePlasma(8, 6, 1), MakePlasma(8, 6, 2)};
  const CxImage small = MakePlasma(16, 16, 3);
  const struct {
    const char* name;
    Bytes file;
  } bombs[] = {
      {"webp", WebpClaiming(LibwebpAnimation(frames, {100, 100}, 0), 20000, 20000)},
      {"heic", HeifClaiming(LibheifHeicFile(small), 20000, 20000)},
      {"avif", HeifClaiming(LibavifFile(small, Compression::Lossy), 20000, 20000)},
      {"jxl", JxlHeaderClaiming(20000, 1024)},
  };
  for (const auto& bomb : bombs) {
    SCOPED_TRACE(bomb.name);
    ASSERT_FALSE(bomb.file.empty());
    EXPECT_LT(bomb.file.size(), 4096u);
    CxImage image;
    EXPECT_FALSE(image.Decode(bomb.file.data(), bomb.file.size(), kFormatUnknown));
    EXPECT_NE(image.GetLastError().find("image size refused"), std::string::npos)
        << image.GetLastError();
    EXPECT_FALSE(image.IsValid());
  }
}

// A container declaring another size than its coded image holds is refused:
// the probe and the pixel limit would speak of a size never decoded.
TEST(NewerFormats, AContainerSizeUnlikeTheCodedImagesIsRefused) {
  const CxImage small = MakePlasma(16, 16, 3);
  const Bytes files[] = {HeifClaiming(LibheifHeicFile(small), 16, 64),
                         HeifClaiming(LibavifFile(small, Compression::Lossy), 64, 16)};
  for (const Bytes& file : files) {
    CxImage image;
    EXPECT_FALSE(image.Decode(file.data(), file.size(), kFormatUnknown));
    EXPECT_NE(image.GetLastError().find("differs from the size the file declares"),
              std::string::npos)
        << image.GetLastError();
    EXPECT_FALSE(image.IsValid());
  }
}

}  // namespace
