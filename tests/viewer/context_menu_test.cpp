// The context menu: its three variants, greyed items and check marks, and
// the slideshow held while it is open.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include "menus.h"
#include "resource_ids.h"
#include "viewer_fixture.h"

namespace {

namespace ids = res::viewer_dlg;

class ContextMenuTest : public ViewerTest {
 protected:
  // The test owns the built menu, so in *Menu() it lives until the end of the full expression,
  // long enough for Items to copy the ids out of it.
  std::unique_ptr<QMenu> Menu() { return std::unique_ptr<QMenu>(viewer->BuildContextMenu()); }

  // An action whose data holds no number reads as 0, so separators keep their places and a
  // comparison covers the grouping as well as the order of the items.
  static std::vector<int> Items(const QMenu& menu) {
    std::vector<int> ids;
    for (const QAction* action : menu.actions()) ids.push_back(action->data().toInt());
    return ids;  // 0 for a separator
  }
  static bool Enabled(const QMenu& menu, int id) { return Has(menu, id, &QAction::isEnabled); }
  static bool Checked(const QMenu& menu, int id) { return Has(menu, id, &QAction::isChecked); }
  // A missing item gives false just as a greyed or unchecked one does, so only a true result shows
  // that the item is in the menu.
  static bool Has(const QMenu& menu, int id, bool (QAction::*state)() const) {
    const QAction* action = res::FindMenuAction(menu, id);
    return action && (action->*state)();
  }
};

TEST_F(ContextMenuTest, EachModeHasItsVariant) {
  Add("a.bmp", 40, 30);
  const std::vector<int> common = {ids::kZoomIn,     ids::kZoomOut,        0,
                                   ids::kActualSize, ids::kFitToScreen,    0,
                                   ids::kSlideShow,  ids::kSlideShowDelay, 0};
  // Takes head by value and builds the expected menu in it. For the results list that is 3 + 9 + 7
  // = 19 entries. The common part ends with a separator, so the tail needs none of its own at the
  // front.
  auto with = [&](std::vector<int> head, std::vector<int> tail) {
    head.insert(head.end(), common.begin(), common.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const std::vector<int> files = {
      ids::kCopyTo, ids::kMoveTo, ids::kDelete, 0, ids::kBackgroundColour, 0, ids::kExit};
  Open(ViewerMode::SelectedList);
  EXPECT_EQ(Items(*Menu()),
            with({ids::kNext, ids::kPrevious, 0, ids::kRemoveFromList, 0}, {ids::kExit}));
  Open(ViewerMode::FolderList);
  EXPECT_EQ(Items(*Menu()), with({ids::kNext, ids::kPrevious, 0, ids::kAddToList, 0}, files));
  Open(ViewerMode::ResultList);
  EXPECT_EQ(Items(*Menu()), with({ids::kNext, ids::kPrevious, 0}, files));

  // Opened without the main window there is no list to add to.
  viewer = std::make_unique<CImageViewerDialog>(store);
  viewer->SetPathList(&paths);
  // Set before show(), as the path list is. The expected menu is then the one of the results list.
  viewer->SetWithoutMainWindow();
  viewer->show();
  EXPECT_EQ(Items(*Menu()), with({ids::kNext, ids::kPrevious, 0}, files));
}

TEST_F(ContextMenuTest, MovesAreGreyedAtTheEnds) {
  Add("a.bmp", 40, 30);
  Add("b.bmp", 40, 30);
  Open();
  auto menu = Menu();
  EXPECT_TRUE(Enabled(*menu, ids::kNext));
  EXPECT_FALSE(Enabled(*menu, ids::kPrevious));
  // A menu reflects the viewer at the time it was built, so it is built again after each change.
  viewer->ShowNext();
  menu = Menu();
  EXPECT_FALSE(Enabled(*menu, ids::kNext));
  EXPECT_TRUE(Enabled(*menu, ids::kPrevious));
}

TEST_F(ContextMenuTest, TheSizeModeIsCheckedUnlessZoomed) {
  Add("a.bmp", 40, 30);
  Open();
  auto menu = Menu();
  EXPECT_TRUE(Checked(*menu, ids::kActualSize));
  EXPECT_FALSE(Checked(*menu, ids::kFitToScreen));
  EXPECT_FALSE(Checked(*menu, ids::kSlideShow));
  // The picture is only 40 by 30 pixels, so the check mark has to follow the chosen mode rather
  // than whether the picture happens to fit.
  viewer->FitToScreen();
  menu = Menu();
  EXPECT_FALSE(Checked(*menu, ids::kActualSize));
  EXPECT_TRUE(Checked(*menu, ids::kFitToScreen));
  // Zooming takes the mark from both size items but leaves them enabled, since choosing one is a
  // way out of the zoom.
  viewer->ZoomIn();
  viewer->ToggleSlideShow();
  menu = Menu();
  EXPECT_FALSE(Checked(*menu, ids::kActualSize));
  EXPECT_FALSE(Checked(*menu, ids::kFitToScreen));
  EXPECT_TRUE(Checked(*menu, ids::kSlideShow));
  for (const int id : {ids::kZoomIn, ids::kZoomOut, ids::kActualSize, ids::kFitToScreen})
    EXPECT_TRUE(Enabled(*menu, id)) << id;
}

TEST_F(ContextMenuTest, AnimationsAndErrorsGreyWhatCannotApply) {
  AddAnimation("moving.gif");
  AddMissing("gone.bmp");
  AddCorrupt("broken.bmp");
  // The stored setting asks for fit to screen, yet the loop expects actual size to be checked:
  // neither an animation nor the error picture follows the setting.
  Store(settings::kViewFullSize, 0);
  for (const ViewerMode mode :
       {ViewerMode::SelectedList, ViewerMode::FolderList, ViewerMode::ResultList}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Open(mode);
    // In the order added: 0 is the animation, 1 the missing file, 2 the one that cannot be
    // decoded.
    for (int index = 0; index < 3; ++index) {
      SCOPED_TRACE(index);
      viewer->ShowImage(index);
      const auto menu = Menu();
      EXPECT_TRUE(Checked(*menu, ids::kActualSize));
      EXPECT_FALSE(Checked(*menu, ids::kFitToScreen));
      for (const int id : {ids::kZoomIn, ids::kZoomOut, ids::kActualSize, ids::kFitToScreen})
        EXPECT_FALSE(Enabled(*menu, id)) << id;
      // Only a file that is gone cannot be copied, moved or deleted.
      if (mode == ViewerMode::SelectedList) continue;
      // The selected list's menu lacks these items and would read as disabled for every index,
      // hence the skip above.
      for (const int id : {ids::kCopyTo, ids::kMoveTo, ids::kDelete})
        EXPECT_EQ(Enabled(*menu, id), index != 1) << id;
    }
  }
}

TEST_F(ContextMenuTest, TheSlideShowIsHeldWhileTheMenuIsOpen) {
  Add("a.bmp", 40, 30);
  Add("b.bmp", 40, 30);
  Open();
  viewer->ToggleSlideShow();
  bool heldWhileOpen = false;
  // sendEvent returns only after the menu has closed, so the timer is set beforehand and fires in
  // the event loop that runs while the menu is open. If it did not fire, heldWhileOpen would stay
  // false and the test would fail.
  QTimer::singleShot(0, [&] {
    heldWhileOpen = !viewer->IsSlideShow();
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
  QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(10, 10),
                         viewer->mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(viewer.get(), &open);
  EXPECT_TRUE(heldWhileOpen);
  EXPECT_TRUE(viewer->IsSlideShow());
  EXPECT_EQ(viewer->Index(), 0);

  // Choosing "幻灯片" in the menu stops it.
  QTimer::singleShot(0, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    // The slideshow is on hold at this moment, but the choice counts against its state before the
    // menu opened: it ends up stopped, not started again.
    menu->setActiveAction(res::FindMenuAction(*menu, ids::kSlideShow));
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QApplication::sendEvent(viewer.get(), &open);
  EXPECT_FALSE(viewer->IsSlideShow());
}

}  // namespace
