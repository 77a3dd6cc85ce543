// Moving through the list: next and previous, the keys, the wheel, the
// slideshow, leaving the viewer.
#include <QApplication>
#include <QWheelEvent>

#include "animated_picture.h"
#include "resource_ids.h"
#include "viewer_fixture.h"

namespace {

class NavigationTest : public ViewerTest {
 protected:
  void AddThree() {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) Add(name, 40, 30);
  }
  // Sends a vertical turn straight to the viewer. Qt counts 120 units to a usual notch; negative
  // values lead to the next picture, positive ones to the previous. sendEvent returns after the
  // event is handled, so the index can be checked at once.
  void Wheel(int delta) {
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer.get(), &event);
  }
};

TEST_F(NavigationTest, ANegativeStartOpensTheFirstPicture) {
  AddThree();
  Open(ViewerMode::FolderList, -1);
  EXPECT_EQ(viewer->Index(), 0);
  ASSERT_TRUE(viewer->Picture());
  EXPECT_EQ(viewer->Picture()->path, paths[0]);
}

// Forward and backward each have four routes: the method, the page key, the keypad digit and the
// wheel. From the last or first picture none of them may wrap.
TEST_F(NavigationTest, NextAndPreviousStopAtTheEnds) {
  AddThree();
  Open(ViewerMode::FolderList, 2);
  viewer->ShowNext();
  Press(Qt::Key_PageDown);
  Press(Qt::Key_3, Qt::KeypadModifier);
  Wheel(-120);
  EXPECT_EQ(viewer->Index(), 2);
  // The path is compared as well, so an index that stays put while another picture is loaded would
  // fail.
  EXPECT_EQ(viewer->Picture()->path, paths[2]);

  viewer->ShowPrevious();
  EXPECT_EQ(viewer->Index(), 1);
  Press(Qt::Key_PageUp);
  EXPECT_EQ(viewer->Index(), 0);
  viewer->ShowPrevious();
  Press(Qt::Key_9, Qt::KeypadModifier);
  Wheel(120);
  EXPECT_EQ(viewer->Index(), 0);
  EXPECT_EQ(viewer->Picture()->path, paths[0]);
}

// Unlike the page keys, Space and the slideshow go from the last index, 2, back to 0.
TEST_F(NavigationTest, SpaceAndTheSlideShowWrapAround) {
  AddThree();
  Store(settings::kSlideShowDelay, 0);
  Open(ViewerMode::FolderList, 1);
  Press(Qt::Key_Space);
  EXPECT_EQ(viewer->Index(), 2);
  Press(Qt::Key_Space);
  EXPECT_EQ(viewer->Index(), 0);

  Press(Qt::Key_End);
  EXPECT_EQ(viewer->Index(), 2);
  viewer->ToggleSlideShow();
  ASSERT_TRUE(viewer->IsSlideShow());
  // A delay of 0 seconds steps at the toolkit's shortest interval.
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->Index() == 0; }));
  // The second step shows that the timer keeps running after the wrap.
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->Index() == 1; }));
}

TEST_F(NavigationTest, WithOnePictureSpaceStaysOnIt) {
  Add("only.bmp", 40, 30);
  Open();
  Press(Qt::Key_Space);
  EXPECT_EQ(viewer->Index(), 0);
  EXPECT_EQ(viewer->Picture()->path, paths[0]);
}

TEST_F(NavigationTest, HomeAndEndJumpAndNavigationKeysStopTheSlideShow) {
  AddThree();
  Open(ViewerMode::FolderList, 1);
  Press(Qt::Key_End);
  EXPECT_EQ(viewer->Index(), 2);
  // The keypad digit 7 acts as Home.
  Press(Qt::Key_7, Qt::KeypadModifier);
  EXPECT_EQ(viewer->Index(), 0);

  // Started on the first picture, so that Home below has nowhere to go and only its effect on the
  // slideshow is seen.
  viewer->ToggleSlideShow();
  Press(Qt::Key_Right);  // scroll keys leave it running
  Press(Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_TRUE(viewer->IsSlideShow());
  Press(Qt::Key_Home);  // on the first picture: no move, but the slideshow stops
  EXPECT_EQ(viewer->Index(), 0);
  EXPECT_FALSE(viewer->IsSlideShow());
}

TEST_F(NavigationTest, EveryKeyReachesTheViewerBeforeItsChildren) {
  AddThree();
  Open();
  // The key goes to the child widget, not the dialog, and must still turn the page.
  QTest::keyClick(viewer->Animation(), Qt::Key_PageDown);
  EXPECT_EQ(viewer->Index(), 1);
  // In a QDialog, Return and Enter can press a default button and Tab moves the focus; here none
  // of these keys may close the viewer.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Q}) Press(key);
  EXPECT_TRUE(viewer->isVisible());
  Press(Qt::Key_Escape);
  EXPECT_FALSE(viewer->isVisible());
  EXPECT_EQ(viewer->result(), QDialog::Rejected);
}

// Partial turns add up until they make 120, and a change of direction drops what was collected.
// Without that drop, -60 + 60 + 60 would leave 60, and the last turn would not get back to picture
// 0.
TEST_F(NavigationTest, TheWheelMovesOnePictureANotch) {
  AddThree();
  Open();
  Wheel(-60);  // half a notch of a fine wheel
  EXPECT_EQ(viewer->Index(), 0);
  Wheel(-60);
  EXPECT_EQ(viewer->Index(), 1);
  Wheel(-60);
  Wheel(60);  // turning back starts anew
  Wheel(60);
  EXPECT_EQ(viewer->Index(), 0);
}

TEST_F(NavigationTest, ADoubleClickAndExitClose) {
  AddThree();
  Open();
  QTest::mouseDClick(viewer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(viewer->isVisible());

  // The double click has closed the viewer, so the exit command needs a newly opened one.
  Open();
  viewer->OnCommand(res::viewer_dlg::kExit);
  EXPECT_FALSE(viewer->isVisible());
}

// The zoom belongs to the picture on screen, while the choice between fitted and actual size
// belongs to the viewer and survives the move.
TEST_F(NavigationTest, MovingResetsTheZoomAndKeepsTheSizeMode) {
  AddThree();
  Store(settings::kViewFullSize, 0);
  Open();
  viewer->ZoomIn();
  ASSERT_TRUE(viewer->IsZoomed());
  viewer->ShowNext();
  EXPECT_FALSE(viewer->IsZoomed());
  EXPECT_EQ(viewer->Zoom(), 1.0f);
  EXPECT_FALSE(viewer->IsFullSize());
}

// The end of the list is judged by its length at the moment of the move, not at opening: ShowNext
// first stays on 0, then reaches 1 once a second path exists.
TEST_F(NavigationTest, ResultsAppendedWhileOpenBecomeReachable) {
  Add("r1.bmp", 40, 30);
  Open(ViewerMode::ResultList);
  viewer->ShowNext();
  EXPECT_EQ(viewer->Index(), 0);
  // The progress dialog appends on the UI thread, between the viewer's events.
  Add("r2.bmp", 40, 30, kFormatBmp, 2);
  viewer->ShowNext();
  EXPECT_EQ(viewer->Index(), 1);
  EXPECT_EQ(viewer->Picture()->path, paths[1]);
  Add("r3.bmp", 40, 30, kFormatBmp, 3);
  // Space also uses the current length: from 1 it goes on to the new index 2 and wraps only after
  // that.
  Press(Qt::Key_Space);
  EXPECT_EQ(viewer->Index(), 2);
  Press(Qt::Key_Space);
  EXPECT_EQ(viewer->Index(), 0);
}

}  // namespace
