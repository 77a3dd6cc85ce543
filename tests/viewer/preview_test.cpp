// The settings preview: the pictures shown are the pixels the conversion
// writes, stills and animations alike, wherever they were decoded.
#include <string>
#include <vector>

#include "animated_gif.h"
#include "animated_picture.h"
#include "codecs/cx_image_gif.h"
#include "file_conversion.h"
#include "io/cx_file.h"
#include "source_file.h"
#include "temp_dir.h"
#include "test_images.h"
#include "viewer_fixture.h"

namespace {

// The options as Start hands them to a run writing PNG, and as Preview
// hands them to the viewer (lower-case format).
struct PreviewCase {
  // Serves as the file name, whose extension matches the type, and as the trace label.
  const char* name;
  uint32_t width, height, type;
  ConversionOptions options;
  // The size after conversion, written out by hand so that an error shared by the preview and the
  // run is still caught.
  int shownWidth, shownHeight;
};

// A half turn keeps the width and height, so only the pixel comparison can reveal a missing
// rotation.
ConversionOptions Rotated180() {
  ConversionOptions o;
  o.SetRotate(true);
  o.nRotateType = RotateType::Turn180;
  return o;
}

// Keeps the aspect ratio inside the box: 400x200 within 100x100 becomes 100x50. Smaller pictures
// grow to the box unless bDontEnlarge is set.
ConversionOptions FitWithin(int32_t width, int32_t height) {
  ConversionOptions o;
  o.SetResize(true);
  o.nResizeType = ResizeMode::FitWithin;
  o.nWidth = width;
  o.nHeight = height;
  return o;
}

// The options hold only a pointer to the font, so it has to outlive every copy of them; a
// function-local static does.
const LogFont& StampFont() {
  static const LogFont font = [] {
    LogFont f;
    f.lfHeight = -14;
    f.lfWeight = 700;
    return f;
  }();
  return font;
}

ConversionOptions Stamped(ConversionOptions o = {}) {
  o.SetStamp(true);
  o.szStampText = "Quorvane 水印";
  o.crStampColor = MakeColorRef(255, 255, 0);
  o.pStampFont = &StampFont();
  return o;
}

// 640x480 shrinks to 120x90 and the quarter turn makes it 90x120. Because the box is square, the
// size is the same whichever step comes first; only the pixels show the order.
ConversionOptions Everything() {
  ConversionOptions o = Stamped(FitWithin(120, 120));
  o.SetRotate(true);
  o.nRotateType = RotateType::Right90;
  return o;
}

class PreviewTest : public ViewerTest {
 protected:
  // Replaces any earlier viewer and makes all settings before show(). Tests read Picture() right
  // after this call, so the first picture has to be ready when show() returns. The dialog gets a
  // pointer to paths, not a copy made here.
  CImageViewerDialog& OpenPreview(const ConversionOptions& options) {
    viewer = std::make_unique<CImageViewerDialog>(store);
    viewer->SetPathList(&paths);
    viewer->SetMode(ViewerMode::SelectedList);
    viewer->SetPreview(true);
    viewer->SetOptions(options);
    viewer->show();
    return *viewer;
  }

  // The pixels a run writes for the file, decoded as the viewer shows them.
  static QImage Converted(const std::string& path, ConversionOptions options) {
    // Changes only this function's own copy of the options. PNG is lossless, so reading the file
    // back gives exactly the converted pixels.
    options.szFormat = "PNG";
    const TempDir folder;
    const PreparedFile file = PrepareFile(SourceFile(path), options, folder.Path());
    // EXPECT instead of ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_EQ(file.failure, FileFailure::None) << path;
    CxImage written;
    EXPECT_TRUE(written.Load(file.output.TempPath(), kFormatPng)) << path;
    return DisplayImageFrom(written);
  }

  void ExpectShows(const QImage& expected) {
    ASSERT_TRUE(viewer->Picture());
    ASSERT_EQ(viewer->Picture()->kind, ViewerPicture::Kind::Still);
    const QImage& shown = viewer->Picture()->pixels;
    ASSERT_EQ(shown.size(), expected.size());
    // Both sides are brought to one format first, because QImage comparison also depends on the
    // format and an alpha channel is of no interest here.
    EXPECT_TRUE(shown.convertToFormat(QImage::Format_RGB32) ==
                expected.convertToFormat(QImage::Format_RGB32));
    // The rectangle on screen has to follow the converted width too, not that of the source.
    EXPECT_EQ(viewer->ImageRect().Width(), expected.width());
  }
};

TEST_F(PreviewTest, ShowsThePixelsTheConversionWrites) {
  const PreviewCase cases[] = {
      {"rotated.bmp", 40, 30, kFormatBmp, Rotated180(), 40, 30},
      {"wide.bmp", 400, 200, kFormatBmp, FitWithin(100, 100), 100, 50},
      {"tall.bmp", 200, 400, kFormatBmp, FitWithin(100, 100), 50, 100},
      {"stamped.png", 160, 90, kFormatPng, Stamped(), 160, 90},
      // A run shrinks a JPEG on load before it resamples; so must the preview.
      {"everything.jpg", 640, 480, kFormatJpeg, Everything(), 90, 120},
  };
  Store(settings::kViewFullSize, 1);
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves the new file as the only entry, so the viewer opens on it at index 0.
    paths.clear();
    const std::string path = Add(c.name, c.width, c.height, c.type, c.width);
    ConversionOptions preview = c.options;
    preview.szFormat = "png";
    OpenPreview(preview);
    ASSERT_TRUE(viewer->Picture());
    EXPECT_EQ(viewer->Picture()->width, c.shownWidth);
    EXPECT_EQ(viewer->Picture()->height, c.shownHeight);
    ExpectShows(Converted(path, c.options));
  }
}

// The preview ignores bDontEnlarge and bSharpen: 50x50 grows to 100x100 and equals a run made
// without the two flags.
TEST_F(PreviewTest, EnlargesAndNeverSharpens) {
  const std::string path = Add("small.bmp", 50, 50);
  ConversionOptions options = FitWithin(100, 100);
  ConversionOptions checked = options;
  checked.bDontEnlarge = true;
  checked.bSharpen = true;
  OpenPreview(checked);
  EXPECT_EQ(viewer->Picture()->width, 100);
  ExpectShows(Converted(path, options));
  // The run itself keeps the picture's size.
  EXPECT_EQ(Converted(path, checked).size(), QSize(50, 50));
}

TEST_F(PreviewTest, NeighboursDecodedInTheBackgroundArePreviewedToo) {
  Add("a.bmp", 400, 200, kFormatBmp, 1);
  const std::string second = Add("b.bmp", 200, 400, kFormatBmp, 2);
  OpenPreview(FitWithin(100, 100));
  // Waiting first lets the preloader finish the neighbour, so ShowNext can take the picture
  // decoded in the background instead of decoding it on the spot.
  viewer->Preloader().WaitUntilIdle();
  viewer->ShowNext();
  ExpectShows(Converted(second, FitWithin(100, 100)));
}

// Stamping stays switched on and only the text is cleared; the expected picture is a plain decode
// that never went through the conversion.
TEST_F(PreviewTest, AnEmptyWatermarkDrawsNothing) {
  const std::string path = Add("plain.bmp", 60, 40);
  ConversionOptions options = Stamped();
  options.szStampText.clear();
  OpenPreview(options);
  ExpectShows(DisplayImageFrom(DecodeFromBytes(ReadFileBytes(path))));
}

// An animation with its own loop count, disposal method and comment.
std::string WriteTaggedAnimation(const std::string& path) {
  std::vector<CxImage> frames;
  for (uint32_t i = 0; i < 3; ++i) {
    frames.push_back(MakePaletteImage(16, 12, 8, i + 1));
    frames.back().SetFrameDelay(20);
  }
  CxImageGIF codec;
  // These three belong to the whole file and not to a frame, so a conversion has to carry them
  // over separately.
  codec.SetComment("made for the preview");
  codec.SetLoops(4);
  codec.SetDisposalMethod(2);
  // A failed write gives an empty path.
  return WriteFileBytes(path, EncodeAnimation(codec, frames, false)) ? path : std::string();
}

TEST_F(PreviewTest, AnAnimationThatStaysGifPlaysConvertedWithItsProperties) {
  const std::string path = paths.emplace_back(WriteTaggedAnimation(dir.File("moving.gif")));
  const ConversionOptions options = Stamped(FitWithin(32, 32));
  // With no format given the file keeps its own, so both rounds must play the same GIF.
  for (const char* format : {"", "gif"}) {
    SCOPED_TRACE(format);
    ConversionOptions preview = options;
    preview.szFormat = format;
    OpenPreview(preview);
    ASSERT_TRUE(viewer->IsAnimation());
    EXPECT_FALSE(viewer->IsDecodeError());
    EXPECT_EQ(viewer->Animation()->FrameCount(), 3);
    // 16x12 enlarged into 32x32 is 32x24.
    EXPECT_EQ(viewer->Animation()->size(), QSize(32, 24));

    // The bytes played are the bytes a run writes.
    const std::vector<uint8_t>& played = viewer->Picture()->animation;
    EXPECT_EQ(played, ConvertAnimatedGif(path, options, 3).bytes);
    // Decoding the played bytes again reads the comment, loop count and disposal method from the
    // stream itself.
    CxImageGIF codec;
    CxMemFile in(played.data(), played.size());
    ASSERT_TRUE(codec.Decode(in));
    EXPECT_EQ(codec.GetComment(), "made for the preview");
    EXPECT_EQ(codec.GetLoops(), 4);
    EXPECT_EQ(codec.GetDisposalMethod(), 2);
  }

  // Into another format only the first frame shows, transformed.
  ConversionOptions jpeg = options;
  jpeg.szFormat = "jpg";
  OpenPreview(jpeg);
  EXPECT_FALSE(viewer->IsAnimation());
  ASSERT_TRUE(viewer->Picture());
  EXPECT_EQ(viewer->Picture()->pixels.size(), QSize(32, 24));
}

// Between GIF and WebP an animation plays converted too: the bytes a run
// writes, GIF or WebP.
TEST_F(PreviewTest, AnimationsBetweenGifAndWebpPlayConverted) {
  const std::string gif = WriteAnimatedGif(dir.File("moving.gif"), 3);
  const std::string webp = WriteAnimatedWebp(dir.File("moving.webp"), 3);
  const struct {
    std::string path;
    const char* format;
  } cases[] = {{webp, ""}, {webp, "gif"}, {gif, "webp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " as " + c.format);
    ConversionOptions options = FitWithin(32, 32);
    options.szFormat = c.format;
    // The old viewer points at paths, so it is destroyed before the list is replaced.
    viewer.reset();
    paths = {c.path};
    OpenPreview(options);
    ASSERT_TRUE(viewer->IsAnimation());
    EXPECT_FALSE(viewer->IsDecodeError());
    EXPECT_EQ(viewer->Animation()->FrameCount(), 3);
    EXPECT_EQ(viewer->Animation()->size(), QSize(32, 24));
    const TempDir folder;
    const PreparedFile run = PrepareFile(SourceFile(c.path), options, folder.Path());
    ASSERT_EQ(run.failure, FileFailure::None);
    // Byte equality covers frames, timing and encoder settings at once. The run's output is read
    // while its folder is still in scope.
    EXPECT_EQ(viewer->Picture()->animation, ReadFileBytes(run.output.TempPath()));
  }
}

// The error picture itself counts as an animation, so IsAnimation() stays true and IsDecodeError()
// makes the difference.
TEST_F(PreviewTest, AnAnimationThatCannotBeConvertedShowsTheErrorPicture) {
  paths.emplace_back(WriteTaggedAnimation(dir.File("moving.gif")));
  OpenPreview(FitWithin(0, 0));  // the engine refuses a size of 0
  EXPECT_TRUE(viewer->IsAnimation());
  EXPECT_TRUE(viewer->IsDecodeError());
}

}  // namespace
