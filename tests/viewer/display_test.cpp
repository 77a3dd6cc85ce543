// What the viewer shows: the layout of a still, the error picture, an
// animation (GIF and WebP), the zoom and size commands, panning, and the decoded picture
// kept while its file is unchanged.
#include <sys/stat.h>

#include <filesystem>

#include <QCursor>
#include <QPushButton>

#include "animated_picture.h"
#include "background_colour_dialog.h"
#include "colour_picker.h"
#include "dialog_builder.h"
#include "dialog_driver.h"
#include "modern_format_files.h"
#include "resource_ids.h"
#include "viewer_fixture.h"

namespace {

namespace fs = std::filesystem;

class DisplayTest : public ViewerTest {
 protected:
  int ScreenWidth() const { return viewer->Screen().width; }
  int ScreenHeight() const { return viewer->Screen().height; }

  // The screen's size, known once a viewer has opened.
  ScreenSize ProbeScreen() {
    // Declared before the viewer that keeps its address, so it is destroyed after it. An empty
    // list is enough, because the size depends on the screen and not on a picture.
    std::vector<std::string> none;
    CImageViewerDialog probe(store);
    probe.SetPathList(&none);
    probe.show();
    return probe.Screen();
  }

  Qt::CursorShape Cursor() const { return viewer->cursor().shape(); }
};

TEST_F(DisplayTest, APictureAsLargeAsTheScreenDoesNotPan) {
  const ScreenSize screen = ProbeScreen();
  ASSERT_GT(screen.width, 0);
  Add("exact.bmp", static_cast<uint32_t>(screen.width), static_cast<uint32_t>(screen.height));
  // One pixel too wide and not too high: the smallest picture that pans, and in one direction
  // only.
  Add("wider.bmp", static_cast<uint32_t>(screen.width + 1), static_cast<uint32_t>(screen.height));
  Open();
  EXPECT_FALSE(viewer->IsPannable());
  EXPECT_EQ(Cursor(), Qt::ArrowCursor);
  EXPECT_EQ(viewer->ImageRect(), (ViewRect{0, 0, screen.width, screen.height}));

  viewer->ShowNext();
  EXPECT_TRUE(viewer->IsPannable());
  EXPECT_EQ(viewer->CanvasRect(), (ViewRect{0, 0, screen.width + 1, screen.height}));
  // A step is cut to the room that is left. Down there is none, so ScrollY stays 0; to the right
  // there is (width + 1) - width = 1 pixel, so a whole step ends at 1.
  viewer->ScrollStep(ScrollDirection::Down);
  viewer->ScrollStep(ScrollDirection::Right);
  EXPECT_EQ(viewer->ScrollX(), 1);
  EXPECT_EQ(viewer->ScrollY(), 0);
}

TEST_F(DisplayTest, MissingAndUndecodableFilesShowTheErrorPicture) {
  Add("fine.bmp", 40, 30);
  AddMissing("gone.bmp");
  AddCorrupt("broken.jpg");
  Open();
  EXPECT_FALSE(viewer->IsAnimation());
  EXPECT_FALSE(viewer->Animation()->isVisible());

  viewer->ShowNext();
  // IsAnimation() is true for the error picture too, since the animation widget shows it.
  // IsOpenError() and IsDecodeError() tell the cases apart: the first for a file that is gone, the
  // second for one that is there but unreadable as a picture.
  EXPECT_TRUE(viewer->IsAnimation());
  EXPECT_TRUE(viewer->IsOpenError());
  EXPECT_FALSE(viewer->IsDecodeError());
  EXPECT_FALSE(viewer->IsPannable());
  EXPECT_TRUE(viewer->Animation()->isVisible());
  const QRect shown = viewer->Animation()->geometry();
  EXPECT_EQ(shown.size(), QSize(142, 21));
  // One pixel of tolerance for rounding. In a viewer 1920 wide the picture spans 889 to 1030,
  // whose centre QRect gives as 959, while 1920 / 2 is 960.
  EXPECT_LE(std::abs(shown.center().x() - viewer->width() / 2), 1);
  EXPECT_LE(std::abs(shown.center().y() - viewer->height() / 2), 1);

  viewer->ShowNext();
  EXPECT_TRUE(viewer->IsAnimation());
  EXPECT_FALSE(viewer->IsOpenError());
  EXPECT_TRUE(viewer->IsDecodeError());
  EXPECT_TRUE(viewer->Animation()->isVisible());
  EXPECT_EQ(fs::file_size(paths[2]), 200u);  // never changed

  // The error state belongs to the picture on show: going back to the good file clears both flags
  // and hides the widget.
  viewer->ShowPrevious();
  viewer->ShowPrevious();
  EXPECT_FALSE(viewer->IsAnimation());
  EXPECT_FALSE(viewer->IsOpenError());
  EXPECT_FALSE(viewer->IsDecodeError());
  EXPECT_FALSE(viewer->Animation()->isVisible());
}

TEST_F(DisplayTest, APipeWithAnImageNameIsNeverRead) {
  const std::string pipe = dir.File("pipe.jpg");
  // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
  // does here, so a viewer that tried would hang the test. The pipe has to be turned down by its
  // file type, whatever its name says.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  paths.push_back(pipe);
  Open();
  EXPECT_TRUE(viewer->IsDecodeError());
}

TEST_F(DisplayTest, AFileDeletedMeanwhileShowsTheErrorPicture) {
  Add("a.bmp", 40, 30);
  Open();
  fs::remove(paths[0]);
  // A size command looks at the file again, so the deletion is noticed without moving to another
  // picture.
  viewer->FitToScreen();
  EXPECT_TRUE(viewer->IsOpenError());
  Press(Qt::Key_Return);
  EXPECT_TRUE(viewer->isVisible());
}

TEST_F(DisplayTest, AnAnimationPlaysCentredAndRefusesZoom) {
  AddAnimation("moving.gif", 3);
  paths.push_back(WriteAnimatedWebp(dir.File("moving.webp"), 3));
  Open();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(paths[static_cast<size_t>(i)]);
    EXPECT_TRUE(viewer->IsAnimation());
    EXPECT_FALSE(viewer->IsOpenError());
    EXPECT_FALSE(viewer->IsDecodeError());
    EXPECT_TRUE(viewer->Animation()->isVisible());
    EXPECT_TRUE(viewer->Animation()->IsPlaying());
    EXPECT_EQ(viewer->Animation()->FrameCount(), 3);
    // The widget takes the animation's own size, 16 by 12, and not that of the screen.
    EXPECT_EQ(viewer->Animation()->size(), QSize(16, 12));
    // Both zoom commands are ignored here, so the zoom never leaves its initial state.
    viewer->ZoomIn();
    viewer->ZoomOut();
    EXPECT_FALSE(viewer->IsZoomed());
    viewer->ShowNext();
  }
}

// A damaged animated WebP shows the error picture, whether its damage shows
// in the header or only in the first frame's data.
TEST_F(DisplayTest, ADamagedAnimatedWebpShowsTheErrorPicture) {
  const std::string good = WriteAnimatedWebp(dir.File("good.webp"), 3);
  const std::vector<uint8_t> bytes = ReadFileBytes(good);
  ASSERT_TRUE(WriteFileBytes(dir.File("cut.webp"),
                             std::vector<uint8_t>(bytes.begin(), bytes.begin() + 60)));
  // Only the data of frame 0 is damaged, so reading the header is not enough to find the fault;
  // the first frame has to be decoded before the file counts as playable.
  ASSERT_TRUE(WriteFileBytes(dir.File("damaged.webp"), WebpWithDamagedFrame(bytes, 0)));
  paths = {dir.File("cut.webp"), dir.File("damaged.webp")};
  Open();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(paths[static_cast<size_t>(i)]);
    EXPECT_TRUE(viewer->IsAnimation());
    EXPECT_FALSE(viewer->IsOpenError());
    EXPECT_TRUE(viewer->Animation()->isVisible());
    // IsAnimation() cannot tell the error picture from a real animation. That nothing plays, and
    // the size of 142 by 21 instead of 16 by 12, can.
    EXPECT_FALSE(viewer->Animation()->IsPlaying());
    EXPECT_EQ(viewer->Animation()->size(), QSize(142, 21));
    viewer->ShowNext();
  }
}

TEST_F(DisplayTest, ZoomInStopsAfterTheFifthStep) {
  Add("a.bmp", 200, 100);
  Open();
  // Five of the seven calls take effect. Each multiplies by 1.33, and 1.33 to the fifth is about
  // 4.16158.
  for (int step = 0; step < 7; ++step) viewer->ZoomIn();
  EXPECT_TRUE(viewer->IsZoomed());
  EXPECT_NEAR(viewer->Zoom(), 4.161580f, 1e-6f);
  EXPECT_EQ(viewer->ImageRect().Width(), 832);  // trunc(200 * 4.16158)
  // The two refused steps were not counted, so five steps back are enough. The comparison is
  // exact: no rounding remainder may be left in the zoom.
  for (int step = 0; step < 5; ++step) viewer->ZoomOut();
  EXPECT_EQ(viewer->Zoom(), 1.0f);
}

TEST_F(DisplayTest, ZoomOutStopsUnderThirtyTwoPixels) {
  Add("a.bmp", 100, 60);
  Open();
  // The height starts at 60 and is the smaller side. The bound of 20 ends the loop even if zooming
  // out stops having an effect, and the check after it then fails.
  for (int step = 0; step < 20 && viewer->ImageRect().Height() >= 32; ++step) viewer->ZoomOut();
  const float zoom = viewer->Zoom();
  EXPECT_LT(viewer->ImageRect().Height(), 32);
  // The limit is tested on the size before a step: the step that goes below 32 is still made, the
  // one after it is refused.
  viewer->ZoomOut();
  EXPECT_EQ(viewer->Zoom(), zoom);
}

TEST_F(DisplayTest, TheSizeCommandsAreRememberedForTheNextViewer) {
  Add("big.bmp", 1600, 1200);
  Open();
  EXPECT_TRUE(viewer->IsFullSize());
  viewer->FitToScreen();
  EXPECT_FALSE(viewer->IsFullSize());
  // The command writes the setting itself, so the next viewer finds it without the first having to
  // be closed in some special way.
  EXPECT_EQ(settings::Read(store, settings::kViewFullSize), 0);
  EXPECT_LE(viewer->ImageRect().Width(), ScreenWidth());
  EXPECT_LE(viewer->ImageRect().Height(), ScreenHeight());

  Open();
  EXPECT_FALSE(viewer->IsFullSize());
  // The zoom starts from the picture's own size even in fit to screen mode: 1600 * 1.33 = 2128,
  // not 1.33 times the fitted width.
  viewer->ZoomIn();
  EXPECT_EQ(viewer->ImageRect().Width(), 2128);  // 133 % of its own size
  // Ends the zoom as well as changing the mode, and stores 1 for the viewers to come.
  viewer->ShowActualSize();
  EXPECT_FALSE(viewer->IsZoomed());
  EXPECT_EQ(viewer->ImageRect().Width(), 1600);
  EXPECT_EQ(settings::Read(store, settings::kViewFullSize), 1);
}

TEST_F(DisplayTest, DragPansFromInsideThePictureAndStaysOnTheCanvas) {
  const ScreenSize screen = ProbeScreen();
  // Leaves 100 pixels to scroll across and 60 down, the limits that the drag below runs into.
  Add("wide.bmp", static_cast<uint32_t>(screen.width + 100),
      static_cast<uint32_t>(screen.height + 60));
  Open();
  ASSERT_TRUE(viewer->IsPannable());
  // The edge pixel is outside the picture.
  QTest::mousePress(viewer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 40));
  // Upwards, because a drag that had begun would now scroll down by 30. A downward move would
  // leave ScrollY at 0 either way and prove nothing.
  QTest::mouseMove(viewer.get(), QPoint(0, 10));
  EXPECT_EQ(viewer->ScrollY(), 0);
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 10));
  EXPECT_EQ(Cursor(), Qt::ArrowCursor);

  QTest::mousePress(viewer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
  EXPECT_EQ(Cursor(), Qt::ClosedHandCursor);
  // The scroll position is the press point less the pointer: 200 - 150 = 50 and 200 - 170 = 30.
  QTest::mouseMove(viewer.get(), QPoint(150, 170));
  EXPECT_EQ(viewer->ScrollX(), 50);
  EXPECT_EQ(viewer->ScrollY(), 30);
  // 200 + 400 = 600 in both directions, cut to the 100 and 60 available. The move after it gives
  // 200 - 900 = -700, cut to 0.
  QTest::mouseMove(viewer.get(), QPoint(-400, -400));
  EXPECT_EQ(viewer->ScrollX(), 100);
  EXPECT_EQ(viewer->ScrollY(), 60);
  QTest::mouseMove(viewer.get(), QPoint(900, 900));
  EXPECT_EQ(viewer->ScrollX(), 0);
  EXPECT_EQ(viewer->ScrollY(), 0);
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(900, 900));
  EXPECT_EQ(Cursor(), Qt::OpenHandCursor);
}

TEST_F(DisplayTest, ThePictureStaysDecodedWhileItsFileIsUnchanged) {
  Add("a.png", 300, 200, kFormatPng);
  Open();
  const auto decoded = viewer->Picture();
  viewer->ZoomIn();
  viewer->ZoomOut();
  viewer->FitToScreen();
  viewer->ShowActualSize();
  // The same picture object as before shows that none of the four commands decoded the file again.
  EXPECT_EQ(viewer->Picture(), decoded);

  // Rewritten with other content and size: decoded again, as a fresh decode.
  ASSERT_FALSE(WritePicture(paths[0], 120, 80, kFormatPng, 9).empty());
  // Showing the current index again makes the viewer compare the file with the picture it keeps.
  viewer->ShowImage(0);
  ASSERT_NE(viewer->Picture(), decoded);
  // Decoded directly from the file, past the picture the viewer keeps, so equal pixels mean the
  // new content is on show.
  const ViewerPicture fresh = DecodeViewerPicture(paths[0], PictureRequest{});
  EXPECT_EQ(viewer->Picture()->pixels, fresh.pixels);
  EXPECT_EQ(viewer->ImageRect().Width(), 120);
}

TEST_F(DisplayTest, TheBackgroundColourRepaintsAtOnceAndIsKept) {
  Add("small.bmp", 40, 30);
  Open();
  // The pixel at (1, 1) lies outside the small picture. grab() paints the widget there and then,
  // so no event loop has to run first.
  const auto corner = [this] { return viewer->grab().toImage().pixel(1, 1); };
  EXPECT_EQ(corner(), qRgb(0, 0, 0));  // black at first
  const auto choose = [this](ColorRef colour, int button) {
    // Set up before the command is sent, because OnCommand does not return until the modal dialog
    // is closed.
    AnswerNextModal<CBackgroundColourDialog>([colour, button](CBackgroundColourDialog& dialog) {
      dialog.Picker().SetPickedColour(colour);
      res::FindControlAs<QPushButton>(dialog, button)->click();
    });
    viewer->OnCommand(res::viewer_dlg::kBackgroundColour);
  };
  // The same colour is picked as in the next call, so the button alone decides whether it is
  // taken.
  choose(MakeColorRef(200, 20, 30), res::kIdCancel);
  EXPECT_EQ(viewer->BackgroundColour(), 0u);
  choose(MakeColorRef(200, 20, 30), res::kIdOk);
  EXPECT_EQ(viewer->BackgroundColour(), MakeColorRef(200, 20, 30));
  EXPECT_EQ(corner(), qRgb(200, 20, 30));

  Open(ViewerMode::SelectedList);  // no menu item there, but the same colour
  EXPECT_EQ(viewer->BackgroundColour(), MakeColorRef(200, 20, 30));
}

}  // namespace
