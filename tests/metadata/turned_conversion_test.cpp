#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion_options.h"
#include "file_conversion.h"
#include "image/cx_image.h"
#include "photo_fixtures.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

struct Rotation {
  const char* name;
  bool on;
  RotateType type;
  bool (CxImage::*turn)();
};

const Rotation kRotations[] = {
    {"none", false, RotateType::Left90, nullptr},
    {"left", true, RotateType::Left90, &CxImage::RotateLeft},
    {"right", true, RotateType::Right90, &CxImage::RotateRight},
    {"180", true, RotateType::Turn180, &CxImage::Rotate180},
};

struct Output {
  const char* format;
  uint32_t type;
};

// Writers that take rows, and one that needs the turned frame.
const Output kOutputs[] = {
    {"JPG", kFormatJpeg}, {"PNG", kFormatPng}, {"TIF", kFormatTiff}, {"BMP", kFormatBmp}};

// The output as the whole-frame path makes it: loaded upright, turned by
// the rotation step, encoded.
std::vector<uint8_t> WholeFrameOutput(const std::string& path, const Rotation& rotation,
                                      const Output& output, int32_t quality) {
  CxImage image;
  EXPECT_TRUE(image.Load(path, 0));
  if (rotation.on) {
    EXPECT_TRUE((image.*rotation.turn)());
  }
  image.SetJpegQuality(static_cast<uint8_t>(quality));
  CxMemFile out;
  EXPECT_TRUE(image.Encode(out, output.type));
  return out.TakeBuffer();
}

}  // namespace

// The orientation tag's turn and the rotation step are made as one turn: in
// place, by the writer from bands of rows, or as one turned frame. Each
// way gives the bytes of turning the whole frame step by step; a JPEG
// written as JPEG is turned through its YCbCr planes, which skips the colour
// conversions and so differs by their rounding only.
TEST(TurnedConversion, OneTurnWritesWhatTheStepsOnTheWholeFrameWrite) {
  TempDir dir;
  // More than one band of rows either way round; no turn maps it onto itself.
  const CxImage upright = MakePlasma(150, 97, 31);
  for (int orientation : {1, 3, 5, 6, 7, 8}) {
    const std::string path = dir.File(std::to_string(orientation) + ".jpg");
    ASSERT_TRUE(WriteFileBytes(path, TaggedFile(StoredFor(upright, orientation), kFormatJpeg,
                                                {.orientation = orientation})));
    for (const Rotation& rotation : kRotations)
      for (const Output& output : kOutputs) {
        if (!rotation.on && output.type == kFormatJpeg) continue;  // copied as it is
        SCOPED_TRACE("orientation " + std::to_string(orientation) + ", rotation " + rotation.name +
                     ", " + output.format);
        ConversionOptions options;
        options.bKeepMetadata = false;
        options.szFormat = output.format;
        options.SetRotate(rotation.on);
        options.nRotateType = rotation.type;
        const PreparedFile file = PrepareFile(SourceFile(path), options, dir.Path());
        ASSERT_EQ(file.failure, FileFailure::None);
        const std::vector<uint8_t> written = ReadFileBytes(file.output.TempPath());
        const std::vector<uint8_t> wholeFrame =
            WholeFrameOutput(path, rotation, output, options.nQuality);
        if (output.type == kFormatJpeg)
          EXPECT_GE(Psnr(DecodeFromBytes(written), DecodeFromBytes(wholeFrame)), 40.0);
        else
          EXPECT_EQ(written, wholeFrame);
      }
  }
}
