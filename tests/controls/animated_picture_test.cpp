#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "animated_picture.h"
#include "animation_stepper.h"
#include "gif_builder.h"
#include "modern_format_files.h"
#include "picture_frames.h"
#include "pixel_limit_guard.h"
#include "temp_dir.h"
#include "test_images.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr ColorRef kGreyRef = MakeColorRef(50, 60, 70);
constexpr QRgb kGrey = qRgb(50, 60, 70);

bool Load(CAnimatedPicture& control, const Bytes& bytes) {
  return control.LoadFromMemory(bytes.data(), bytes.size());
}

// What the control shows, at its own size.
QImage Shown(CAnimatedPicture& control) { return control.grab().toImage(); }

Bytes Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Bytes(bytes.begin(), bytes.end());
}

// Two frames of one colour each, both with the given delay.
Bytes TwoFrames(uint16_t delay, const char* version = "GIF89a") {
  GifBuilder gif(4, 3, version);
  gif.Control(delay, 1).Fill(0, 0, 4, 3, GifBuilder::kRed);
  gif.Control(delay, 1).Fill(0, 0, 4, 3, GifBuilder::kBlue);
  return gif.Trailer().Bytes();
}

// A frame of one colour for a WebP fixture; transparentAt >= 0 makes that
// column fully transparent.
CxImage Solid(uint32_t width, uint32_t height, QRgb colour, int transparentAt = -1) {
  CxImage image = MakeSolidImage(
      width, height,
      RgbQuad{static_cast<uint8_t>(qBlue(colour)), static_cast<uint8_t>(qGreen(colour)),
              static_cast<uint8_t>(qRed(colour)), 0});
  if (transparentAt >= 0) {
    image.AlphaCreate();
    for (uint32_t y = 0; y < height; ++y)
      image.AlphaScanLine(y)[static_cast<uint32_t>(transparentAt)] = 0;
  }
  return image;
}

// The WebP counterpart of TwoFrames: red, then blue, each shown for ms.
Bytes TwoWebpFrames(int ms) {
  return LibwebpAnimation({Solid(4, 3, kRed), Solid(4, 3, kBlue)}, {ms, ms}, 0);
}

// The canvas as the control prepares it, for stepping without a thread.
struct SteppedAnimation {
  PictureFrames picture;
  AnimationCanvas canvas;

  explicit SteppedAnimation(const Bytes& gif) {
    EXPECT_TRUE(DecodePictureFrames(gif.data(), gif.size(), picture));
    canvas.image = QImage(picture.size, QImage::Format_RGB32);
    canvas.image.fill(kGrey);
    canvas.background = kGreyRef;
  }
  // The canvas as one row of colours (for the one-pixel-high animations).
  std::vector<QRgb> Row() const {
    std::vector<QRgb> row;
    for (int x = 0; x < canvas.image.width(); ++x)
      row.push_back(canvas.image.pixel(x, 0) | 0xFF000000);
    return row;
  }
};

}  // namespace

TEST(AnimatedPicture, FrameDelaysFollowTheDelayRule) {
  const struct {
    int32_t delay;
    int ms;
  } cases[] = {{-1, 100}, {0, 100}, {1, 100}, {2, 100}, {4, 100}, {5, 50}, {10, 100}, {50, 500}};
  for (const auto& c : cases) EXPECT_EQ(FrameShowMilliseconds(c.delay), c.ms) << c.delay;

  // The delays as the frames of a file give them; -1 is a frame without a
  // graphic control extension.
  GifBuilder gif(2, 1);
  for (const auto& c : cases) {
    if (c.delay >= 0) gif.Control(static_cast<uint16_t>(c.delay), 0);
    gif.Fill(0, 0, 2, 1, GifBuilder::kRed);
  }
  SteppedAnimation animation(gif.Trailer().Bytes());
  ASSERT_EQ(animation.picture.frames.size(), std::size(cases));
  AnimationStepper stepper(animation.picture.frames, animation.canvas);
  stepper.Begin();
  for (const auto& c : cases) {
    EXPECT_EQ(stepper.ShowMilliseconds(), c.ms) << c.delay;
    stepper.RenderFrame();
    stepper.Advance();
  }
  EXPECT_EQ(stepper.FrameIndex(), 0u);
}

// Step by step on a 6 x 1 canvas: a full red frame, a green one at x 1..2
// that is cleared to the background, a blue one at x 3..4 that restores what
// was under it, and one whose transparent pixel lets the canvas show.
TEST(AnimatedPicture, DisposalsAndTheClearAfterTheLastFrame) {
  GifBuilder gif(6, 1);
  gif.Control(10, 1).Fill(0, 0, 6, 1, GifBuilder::kRed);
  gif.Control(10, 2).Fill(1, 0, 2, 1, GifBuilder::kGreen);
  gif.Control(10, 3).Fill(3, 0, 2, 1, GifBuilder::kBlue);
  gif.Control(10, 0, GifBuilder::kWhite).Image(4, 0, 2, 1, {GifBuilder::kWhite, GifBuilder::kBlue});
  SteppedAnimation animation(gif.Trailer().Bytes());
  ASSERT_EQ(animation.picture.frames.size(), 4u);
  AnimationStepper stepper(animation.picture.frames, animation.canvas);

  const QRgb R = kRed, G = kGreen, B = kBlue, K = kGrey;
  using Row = std::vector<QRgb>;
  stepper.Begin();
  EXPECT_EQ(animation.Row(), (Row{K, K, K, K, K, K}));
  EXPECT_TRUE(stepper.RenderFrame());
  EXPECT_EQ(animation.Row(), (Row{R, R, R, R, R, R}));
  stepper.Advance();
  EXPECT_TRUE(stepper.RenderFrame());
  EXPECT_EQ(animation.Row(), (Row{R, G, G, R, R, R}));
  stepper.Advance();  // disposal 2
  EXPECT_EQ(animation.Row(), (Row{R, K, K, R, R, R}));
  EXPECT_TRUE(stepper.RenderFrame());
  EXPECT_EQ(animation.Row(), (Row{R, K, K, B, B, R}));
  stepper.Advance();  // disposal 3
  EXPECT_EQ(animation.Row(), (Row{R, K, K, R, R, R}));
  EXPECT_TRUE(stepper.RenderFrame());
  EXPECT_EQ(animation.Row(), (Row{R, K, K, R, R, B}));
  stepper.Advance();  // after the last frame
  EXPECT_EQ(animation.Row(), (Row{K, K, K, K, K, K}));
  EXPECT_EQ(stepper.FrameIndex(), 0u);
}

// An animated WebP: whole frames with their durations in milliseconds; a
// frame with transparency shows the canvas colour through it, not the frame
// before.
TEST(AnimatedPicture, WebpFramesCarryTheirDurationsAndShowTheCanvasThroughAlpha) {
  const struct {
    int32_t durationMs;
    int ms;
  } rule[] = {{0, 100}, {10, 100}, {11, 11}, {40, 40}, {250, 250}};
  for (const auto& c : rule) EXPECT_EQ(DurationShowMilliseconds(c.durationMs), c.ms);

  SteppedAnimation animation(
      LibwebpAnimation({Solid(3, 1, kRed), Solid(3, 1, kBlue, 0)}, {40, 250}, 0));
  EXPECT_FALSE(animation.picture.isGif);
  EXPECT_EQ(animation.picture.size, QSize(3, 1));
  ASSERT_EQ(animation.picture.frames.size(), 2u);
  AnimationStepper stepper(animation.picture.frames, animation.canvas);

  const QRgb R = kRed, B = kBlue, K = kGrey;
  using Row = std::vector<QRgb>;
  stepper.Begin();
  EXPECT_EQ(stepper.ShowMilliseconds(), 40);
  EXPECT_TRUE(stepper.RenderFrame());
  EXPECT_EQ(animation.Row(), (Row{R, R, R}));
  stepper.Advance();
  EXPECT_EQ(animation.Row(), (Row{K, K, K}));
  EXPECT_EQ(stepper.ShowMilliseconds(), 250);
  EXPECT_TRUE(stepper.RenderFrame());
  EXPECT_EQ(animation.Row(), (Row{K, B, B}));
  stepper.Advance();
  EXPECT_EQ(stepper.FrameIndex(), 0u);

  // Opaque frames simply replace each other.
  SteppedAnimation opaque(LibwebpAnimation({Solid(3, 1, kRed), Solid(3, 1, kBlue)}, {40, 40}, 0));
  ASSERT_EQ(opaque.picture.frames.size(), 2u);
  for (const AnimationFrame& frame : opaque.picture.frames) EXPECT_EQ(frame.disposal, 0);
}

// Stopped during a frame with disposal 3 and started again, the frame is
// taken off first and drawn anew over what was under it.
TEST(AnimatedPicture, AStartAfterAStopDisposesTheFrameShown) {
  GifBuilder gif(2, 1);
  gif.Control(10, 1).Fill(0, 0, 2, 1, GifBuilder::kRed);
  gif.Control(10, 3).Fill(1, 0, 1, 1, GifBuilder::kGreen);
  SteppedAnimation animation(gif.Trailer().Bytes());
  AnimationStepper stepper(animation.picture.frames, animation.canvas);
  stepper.Begin();
  stepper.RenderFrame();
  stepper.Advance();
  stepper.RenderFrame();
  EXPECT_EQ(animation.Row(), (std::vector<QRgb>{kRed, kGreen}));
  stepper.Begin();  // as after a stop
  EXPECT_EQ(animation.Row(), (std::vector<QRgb>{kRed, kRed}));
  EXPECT_EQ(stepper.FrameIndex(), 1u);
}

TEST(AnimatedPicture, SinglePicturesAreDrawnOnceAtTheirOwnSize) {
  QImage png(5, 3, QImage::Format_RGB32);
  png.fill(kBlue);
  png.setPixel(4, 2, kGreen);
  const struct {
    const char* name;
    Bytes bytes;
    QSize size;
    QRgb corner;  // the pixel at the bottom right
  } cases[] = {
      {"one-frame GIF", GifBuilder(7, 2).Fill(0, 0, 7, 2, GifBuilder::kRed).Trailer().Bytes(),
       QSize(7, 2), kRed},
      {"PNG", Png(png), QSize(5, 3), kGreen},
      {"still WebP", LibwebpFile(Solid(6, 4, kBlue), Compression::Lossless), QSize(6, 4), kBlue},
      {"one-frame animated WebP", LibwebpAnimation({Solid(6, 4, kRed)}, {100}, 0), QSize(6, 4),
       kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAnimatedPicture control;
    ASSERT_TRUE(Load(control, c.bytes));
    EXPECT_EQ(control.FrameCount(), 0);
    EXPECT_EQ(control.size(), c.size);
    EXPECT_TRUE(control.StartDisplay());
    EXPECT_FALSE(control.IsPlaying());
    const QImage shown = Shown(control);
    EXPECT_EQ(shown.pixel(c.size.width() - 1, c.size.height() - 1) | 0xFF000000, c.corner);
  }
}

TEST(AnimatedPicture, AnAnimationPlaysOnItsThreadUntilStopped) {
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {{"GIF", TwoFrames(5)}, {"WebP", TwoWebpFrames(50)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAnimatedPicture control;
    ASSERT_TRUE(Load(control, c.bytes));
    EXPECT_EQ(control.FrameCount(), 2);
    EXPECT_EQ(control.size(), QSize(4, 3));
    EXPECT_FALSE(control.StartDisplay());
    EXPECT_TRUE(control.IsPlaying());
    // Both frames come round (50 ms each).
    bool sawRed = false, sawBlue = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const QRgb pixel = Shown(control).pixel(1, 1) | 0xFF000000;
          sawRed |= pixel == kRed;
          sawBlue |= pixel == kBlue;
          return sawRed && sawBlue;
        },
        10000));
    control.StopAnimation();
    EXPECT_FALSE(control.IsPlaying());
    control.ReleasePicture();
    EXPECT_FALSE(control.StartDisplay());
    EXPECT_EQ(control.FrameCount(), 0);
  }
}

// Frames of 60 s: stopping, loading anew and destroying all end the thread
// without waiting for the delay (the test simply finishes).
TEST(AnimatedPicture, StoppingDuringALongDelayReturnsAtOnce) {
  const Bytes slow = TwoFrames(6000);
  CAnimatedPicture control;
  ASSERT_TRUE(Load(control, slow));
  control.StartDisplay();
  control.StopAnimation();
  EXPECT_FALSE(control.IsPlaying());
  control.StartDisplay();
  EXPECT_TRUE(control.IsPlaying());
  ASSERT_TRUE(Load(control, slow));
  EXPECT_FALSE(control.IsPlaying());
  control.StartDisplay();
  auto* child = new CAnimatedPicture(&control);
  ASSERT_TRUE(Load(*child, slow));
  child->StartDisplay();
}

TEST(AnimatedPicture, CanvasColourOnlyAfterALoad) {
  // A frame with one transparent pixel shows the canvas at x 0.
  GifBuilder gif(2, 1);
  gif.Control(0, 0, GifBuilder::kWhite).Image(0, 0, 2, 1, {GifBuilder::kWhite, GifBuilder::kRed});
  const Bytes bytes = gif.Trailer().Bytes();
  const QRgb systemFill = QGuiApplication::palette().color(QPalette::Window).rgb();
  ASSERT_NE(systemFill, kGrey);

  CAnimatedPicture control;
  control.SetCanvasColour(kGreyRef);
  ASSERT_TRUE(Load(control, bytes));
  control.StartDisplay();
  EXPECT_EQ(Shown(control).pixel(0, 0), systemFill);
  EXPECT_EQ(Shown(control).pixel(1, 0) | 0xFF000000, kRed);

  control.SetCanvasColour(kGreyRef);
  EXPECT_EQ(Shown(control).pixel(1, 0) | 0xFF000000, kGrey);
  control.StartDisplay();
  EXPECT_EQ(Shown(control).pixel(0, 0) | 0xFF000000, kGrey);
  EXPECT_EQ(Shown(control).pixel(1, 0) | 0xFF000000, kRed);
}

TEST(AnimatedPicture, NotAGifVersionIsNotAnAnimation) {
  CAnimatedPicture control;
  EXPECT_TRUE(Load(control, TwoFrames(10, "GIF87a")));
  EXPECT_EQ(control.FrameCount(), 2);
  // No reader takes "GIF88a", so as a single picture it fails.
  EXPECT_FALSE(Load(control, TwoFrames(10, "GIF88a")));
  EXPECT_EQ(control.FrameCount(), 0);
  EXPECT_FALSE(control.StartDisplay());
}

TEST(AnimatedPicture, FilesAndResources) {
  TempDir dir;
  const std::string gif = dir.File("a.gif");
  ASSERT_TRUE(WriteFileBytes(gif, TwoFrames(10)));
  // Too big to be read: refused by its size alone (a sparse file).
  const std::string huge = dir.File("huge.gif");
  std::filesystem::copy_file(gif, huge);
  std::filesystem::resize_file(huge, std::uintmax_t{600} << 20);

  CAnimatedPicture control;
  EXPECT_TRUE(control.LoadFromFile(gif));
  EXPECT_EQ(control.FrameCount(), 2);
  for (const std::string& bad : {dir.File("missing.gif"), dir.Path(), huge}) {
    EXPECT_FALSE(control.LoadFromFile(bad)) << bad;
    EXPECT_EQ(control.FrameCount(), 0);
  }

  EXPECT_TRUE(control.LoadFromResource(153, "GIF"));
  EXPECT_EQ(control.size(), QSize(142, 21));
  EXPECT_TRUE(control.StartDisplay());
  EXPECT_FALSE(control.LoadFromResource(154, "GIF"));
  EXPECT_FALSE(control.StartDisplay());
}

// Hostile animations load what they can within the budget or fail; none
// crashes, hangs or allocates beyond the pixel limit.
TEST(AnimatedPicture, HostileAnimationsLoadWithinTheBudgetOrFail) {
  const PixelLimitGuard limit(100 * 100);
  const auto frames = [](int count, uint16_t side) {
    GifBuilder gif(side, side);
    for (int i = 0; i < count; ++i) gif.Control(10, 0).Fill(0, 0, side, side, 1);
    return gif;
  };
  const Bytes two = frames(2, 10).Trailer().Bytes();
  // Frames of 10 x 10, each unlike the one before.
  const auto webpFrames = [](int count) {
    std::vector<CxImage> images;
    for (int i = 0; i < count; ++i) images.push_back(MakePlasma(10, 10, static_cast<uint32_t>(i)));
    return LibwebpAnimation(images, std::vector<int>(images.size(), 100), 0);
  };
  const Bytes webp = webpFrames(3);
  // An image descriptor of 20 000 x 20 000 pixels with almost no data.
  const Bytes kHugeFrame = {0x2C, 0, 0, 0, 0, 0x20, 0x4E, 0x20, 0x4E, 0, 8, 2, 0, 1, 0};
  const struct {
    const char* name;
    Bytes bytes;
    int frames;  // -1: the load fails; 0: a single picture
  } cases[] = {
      {"second frame cut", Bytes(two.begin(), two.end() - 4), 0},
      {"first frame cut", Bytes(two.begin(), two.begin() + 40), -1},
      {"zero-sized frames left out",
       GifBuilder(4, 4)
           .Fill(0, 0, 0, 0, 1)
           .Fill(0, 0, 4, 4, 1)
           .Fill(0, 0, 4, 0, 1)
           .Fill(0, 0, 4, 4, 2)
           .Trailer()
           .Bytes(),
       2},
      {"only zero-sized frames",
       GifBuilder(4, 4).Fill(0, 0, 0, 4, 1).Fill(0, 0, 4, 0, 1).Trailer().Bytes(), -1},
      {"plain text frames left out",
       GifBuilder(4, 4).PlainText("a").Fill(0, 0, 4, 4, 1).PlainText("b").Trailer().Bytes(), 1},
      {"an undecodable frame left out",
       GifBuilder(4, 4)
           .Raw({0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, 200, 2, 0xFF, 0xFF, 0})
           .Fill(0, 0, 4, 4, 1)
           .Fill(0, 0, 4, 4, 2)
           .Trailer()
           .Bytes(),
       2},
      {"frames until the budget is spent", frames(150, 10).Trailer().Bytes(), 100},
      {"a frame beyond the budget",
       GifBuilder(90, 90).Fill(0, 0, 90, 90, 1).Fill(0, 0, 101, 100, 1).Trailer().Bytes(), 1},
      {"a first frame beyond the budget",
       GifBuilder(50, 50).Raw(kHugeFrame).Fill(0, 0, 2, 2, 1).Trailer().Bytes(), -1},
      {"a screen beyond the budget",
       GifBuilder(200, 200).Fill(0, 0, 2, 2, 1).Fill(0, 0, 2, 2, 1).Trailer().Bytes(), -1},
      {"WebP cut short", Bytes(webp.begin(), webp.end() - 6), -1},
      {"WebP with a damaged first frame", WebpWithDamagedFrame(webp, 0), -1},
      {"WebP with a damaged second frame", WebpWithDamagedFrame(webp, 1), 1},
      {"WebP frames until the budget is spent", webpFrames(150), 100},
      {"WebP canvas beyond the budget", WebpClaiming(webp, 200, 200), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAnimatedPicture control;
    ASSERT_EQ(Load(control, c.bytes), c.frames >= 0);
    EXPECT_EQ(control.FrameCount(), std::max(c.frames, 0));
    // A single picture, or the one frame that fitted, shows as a still.
    EXPECT_EQ(control.StartDisplay(), c.frames == 0 || c.frames == 1);
    EXPECT_EQ(control.IsPlaying(), c.frames >= 2);
  }
}

TEST(AnimatedPicture, ThousandsOfFramesAreCappedInCount) {
  const auto tiny = [](int count) {
    GifBuilder gif(1, 1);
    for (int i = 0; i < count; ++i)
      gif.Control(10, 0).Fill(0, 0, 1, 1, static_cast<uint8_t>(i & 3));
    return gif.Trailer().Bytes();
  };
  CAnimatedPicture control;
  ASSERT_TRUE(Load(control, tiny(10000)));
  EXPECT_EQ(control.FrameCount(), 10000);
  ASSERT_TRUE(Load(control, tiny(kMaxAnimationFrames + 10)));
  EXPECT_EQ(control.FrameCount(), kMaxAnimationFrames);
}
