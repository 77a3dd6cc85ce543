// The newer formats through the command line: read from a folder by their
// endings, written as WEBP and AVIF with the source's metadata, HEIC and
// JPEG XL kept in their own format when re-encoded, and animations kept
// between GIF and WebP.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "codecs/codec.h"
#include "codecs/cx_image_gif.h"
#include "codecs/webp_animation.h"
#include "image/cx_image.h"
#include "metadata/exif_orientation.h"
#include "modern_format_files.h"
#include "photo_fixtures.h"
#include "run_cli.h"
#include "temp_dir.h"
#include "test_images.h"

namespace fs = std::filesystem;

namespace {

class CliNewerFormats : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(dir.File("in")); }
  std::string In(const std::string& name) const { return dir.File("in/" + name); }
  std::string Out(const std::string& name) const { return dir.File("out/" + name); }
  CliResult Convert(const std::string& format, const std::string& source) {
    return RunCli({"--quiet", "--format", format, "--out", dir.File("out"), source});
  }

  TempDir dir;
};

std::vector<uint8_t> ReadBytes(const std::string& path) {
  CxIOFile in;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(in.Open(path, "rb") && ReadAllBytes(in, bytes, 1 << 24));
  return bytes;
}

// Three frames of different colours and delays, as a GIF or a WebP.
std::vector<CxImage> Frames() {
  return {MakeSolidImage(10, 8, RgbQuad{0, 0, 255, 0}),
          MakeSolidImage(10, 8, RgbQuad{0, 255, 0, 0}),
          MakeSolidImage(10, 8, RgbQuad{255, 0, 0, 0})};
}
constexpr uint32_t kDelays[] = {10, 30, 50};

}  // namespace

TEST_F(CliNewerFormats, EveryNewFormatInAFolderConverts) {
  const CxImage picture = MakePlasma(37, 23, 8);
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"a.webp", LibwebpFile(picture, Compression::Lossy)},
      {"b.heic", LibheifHeicFile(picture)},
      {"c.HEIF", LibheifHeicFile(picture)},
      {"d.avif", LibavifFile(picture, Compression::Lossy)},
      {"e.jxl", LibjxlFile(picture, Compression::Lossy)},
  };
  for (const auto& [name, bytes] : files) ASSERT_TRUE(WriteFileBytes(In(name), bytes));
  const CliResult r = Convert("PNG", dir.File("in"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  for (const char* name : {"a.PNG", "b.PNG", "c.PNG", "d.PNG", "e.PNG"}) {
    SCOPED_TRACE(name);
    CxImage out;
    ASSERT_TRUE(out.Load(Out(name)));
    EXPECT_EQ(out.GetWidth(), 37u);
    EXPECT_GE(Psnr(out, picture), 22);
  }
}

TEST_F(CliNewerFormats, WebpAndAvifOutputsKeepTheSourcesMetadata) {
  FixtureTags tags;
  tags.camera = true;
  tags.xmp = true;
  tags.orientation = 6;
  const CxImage upright = MakePlasma(30, 20, 2);
  ASSERT_TRUE(
      WriteFileBytes(In("photo.jpg"), TaggedFile(StoredFor(upright, 6), kFormatJpeg, tags)));
  for (const char* format : {"WEBP", "AVIF"}) {
    SCOPED_TRACE(format);
    const CliResult r = Convert(format, In("photo.jpg"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    CxImage out;
    ASSERT_TRUE(out.Load(Out(std::string("photo.") + format))) << out.GetLastError();
    EXPECT_EQ(out.GetWidth(), 30u) << "turned upright";
    const std::string exif(out.GetExif().begin(), out.GetExif().end());
    EXPECT_NE(exif.find(kMake), std::string::npos);
    EXPECT_NE(out.GetXmp().find(kCreator), std::string::npos);
    // Turned upright, the orientation says so.
    EXPECT_EQ(ReadTiffOrientation(out.GetExif().data(), out.GetExif().size()), 1);
  }
  // exiv2 reads what the WebP holds as it reads a JPEG's.
  const FoundTags found = ReadTags(ReadBytes(Out("photo.WEBP")));
  EXPECT_EQ(found.Exif("Exif.Image.Make"), kMake);
  EXPECT_EQ(found.Exif("Exif.Photo.PixelXDimension"), "30");
}

// Keeping the format, a resized HEIC stays HEIC and a resized JPEG XL stays
// JPEG XL: upright (the JPEG XL is stored turned, with the orientation in its
// codestream and its EXIF), at the fitted size, with the EXIF and XMP, whose
// orientation then says 1. A damaged source of either is an open error.
TEST_F(CliNewerFormats, HeicAndJpegXlKeepTheirFormatWhenReencoded) {
  const CxImage upright = MakePlasma(40, 24, 4);
  const FixtureMetadata tagged{{}, SmallExif(1), SmallXmp()};
  FixtureMetadata turned = tagged;
  turned.exif = SmallExif(6);
  const struct {
    const char* name;
    uint32_t type;
    std::vector<uint8_t> file;
  } cases[] = {
      {"photo.heic", kFormatHeif, LibheifHeicFile(upright, tagged)},
      {"photo.jxl", kFormatJxl, LibjxlFile(StoredFor(upright, 6), Compression::Lossy, turned, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileBytes(In(c.name), c.file));
    const CliResult r = RunCli({"--quiet", "--resize", "fit", "--width", "20", "--height", "20",
                                "--out", dir.File("out"), In(c.name)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ImageHeader header;
    ASSERT_TRUE(ProbeImage(Out(c.name), kFormatUnknown, header));
    EXPECT_EQ(header.type, c.type);
    EXPECT_EQ(header.orientation, 1);
    CxImage out;
    ASSERT_TRUE(out.Load(Out(c.name))) << out.GetLastError();
    ASSERT_EQ(out.GetWidth(), 20u);
    ASSERT_EQ(out.GetHeight(), 12u);
    CxImage expected = upright;
    ASSERT_TRUE(expected.Resample(20, 12));
    EXPECT_GE(Psnr(out, expected), 20);
    const std::string exif(out.GetExif().begin(), out.GetExif().end());
    EXPECT_NE(exif.find(kSmallExifMake), std::string::npos);
    EXPECT_EQ(ReadTiffOrientation(out.GetExif().data(), out.GetExif().size()), 1);
    EXPECT_NE(out.GetXmp().find(kSmallXmpCreator), std::string::npos);

    std::vector<uint8_t> cut = c.file;
    cut.resize(cut.size() / 2);
    ASSERT_TRUE(WriteFileBytes(In(std::string("cut_") + c.name), cut));
    const CliResult bad = RunCli({"--resize", "fit", "--width", "20", "--height", "20", "--out",
                                  dir.File("out"), In(std::string("cut_") + c.name)});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.out.find("打开文件错误"), std::string::npos) << bad.out;
    EXPECT_FALSE(fs::exists(Out(std::string("cut_") + c.name)));
  }
}

TEST_F(CliNewerFormats, AnimatedGifBecomesAnimatedWebpAndBack) {
  std::vector<CxImage> frames = Frames();
  std::vector<CxImage*> table;
  for (size_t i = 0; i < frames.size(); ++i) {
    frames[i].SetFrameDelay(kDelays[i]);
    table.push_back(&frames[i]);
  }
  CxImageGIF gif;
  gif.SetLoops(2);
  CxMemFile encoded;
  ASSERT_TRUE(gif.Encode(encoded, table.data(), 3, false));
  ASSERT_TRUE(WriteFileBytes(In("moving.gif"), encoded.TakeBuffer()));

  ASSERT_EQ(Convert("WEBP", In("moving.gif")).exitCode, 0);
  WebpFrameReader webp;
  std::string error;
  ASSERT_TRUE(webp.Open(ReadBytes(Out("moving.WEBP")), error)) << error;
  EXPECT_EQ(webp.FrameCount(), 3);
  EXPECT_EQ(webp.Loops(), 2);
  for (size_t i = 0; i < 3; ++i) {
    CxImage frame;
    ASSERT_TRUE(webp.Next(frame));
    EXPECT_EQ(frame.GetFrameDelay(), kDelays[i]);
    EXPECT_GE(Psnr(frame, frames[i]), 30);
  }

  // Back to GIF: frames, delays and loop count as a GIF keeps them.
  fs::rename(Out("moving.WEBP"), In("again.webp"));
  ASSERT_EQ(Convert("GIF", In("again.webp")).exitCode, 0);
  for (int32_t i = 0; i < 3; ++i) {
    CxImageGIF back;
    back.SetFrame(i);
    CxIOFile in;
    ASSERT_TRUE(in.Open(Out("again.GIF"), "rb") && back.Decode(in));
    EXPECT_EQ(back.GetNumFrames(), 3);
    EXPECT_EQ(back.GetLoops(), 2);
    EXPECT_EQ(back.GetFrameDelay(), kDelays[i]);
    const RgbQuad expected = frames[static_cast<size_t>(i)].GetPixelColor(4, 4);
    const RgbQuad got = back.GetPixelColor(4, 4);
    EXPECT_NEAR(got.rgbRed, expected.rgbRed, 8);
    EXPECT_NEAR(got.rgbBlue, expected.rgbBlue, 8);
  }
}

// Resized, an animated WebP stays animated in its own format, and the pixel
// size its camera EXIF states becomes the new one.
TEST_F(CliNewerFormats, AnimatedWebpKeepsItsFramesWhenResized) {
  FixtureMetadata metadata;
  metadata.exif =
      ReadMetadataOf(TaggedFile(MakePlasma(8, 8), kFormatJpeg, FixtureTags{.camera = true})).exif;
  ASSERT_TRUE(
      WriteFileBytes(In("clip.webp"), LibwebpAnimation(Frames(), {100, 300, 500}, 0, metadata)));
  const CliResult r = RunCli({"--quiet", "--resize", "exact", "--width", "20", "--height", "16",
                              "--out", dir.File("out"), In("clip.webp")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  WebpFrameReader webp;
  std::string error;
  ASSERT_TRUE(webp.Open(ReadBytes(Out("clip.webp")), error)) << error;
  EXPECT_EQ(webp.FrameCount(), 3);
  EXPECT_EQ(webp.Width(), 20u);
  EXPECT_EQ(webp.Loops(), 0);
  const FoundTags found = ReadTags(ReadBytes(Out("clip.webp")));
  EXPECT_EQ(found.Exif("Exif.Image.Make"), kMake);
  EXPECT_EQ(found.Exif("Exif.Photo.PixelXDimension"), "20");
  EXPECT_EQ(found.Exif("Exif.Photo.PixelYDimension"), "16");
}
