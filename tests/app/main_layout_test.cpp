/*
 * Checks how the main dialog arranges its controls when the window is resized, its two splitters
 * are dragged, or it is closed and opened again. Each test opens a real window, changes it through
 * resize calls or mouse events, and compares the control geometry with the rectangles the layout
 * reports. Expected positions are derived from those rectangles, with fixed margins such as 6
 * pixels left of the tree and 24 above it. Dialogs opened in one test share a settings store,
 * through which a closed window passes its layout to the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "dialog_builder.h"
#include "main_dialog.h"
#include "main_layout.h"
#include "resource_ids.h"
#include "settings_store.h"
#include "settings_table.h"
#include "temp_dir.h"

using namespace res::main_dlg;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The main dialog's layout over a settings file of its own.
class MainLayoutTest : public ::testing::Test {
 protected:
  // Returns only once the window is exposed, so that tests measure a laid out window. The check is
  // EXPECT because a fatal gtest assertion needs a function returning void.
  std::unique_ptr<CMainDialog> OpenDialog() {
    auto host = std::make_unique<CMainDialog>(m_store);
    host->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    return host;
  }
  static QRect Geometry(const CMainDialog& host, int id) {
    return res::FindControl(host, id)->geometry();
  }
  // Presses the button inside a splitter, moves to a point and lets go.
  static void DragSplitter(CMainDialog& host, const QPoint& from, const QPoint& to) {
    QTest::mousePress(&host, Qt::LeftButton, {}, from);
    QTest::mouseMove(&host, to);
    QTest::mouseRelease(&host, Qt::LeftButton, {}, to);
  }
  // Takes the middle of the bar: edges at 186 and 192 give x = 189, 3 pixels right of the left
  // edge.
  static QPoint Inside(const LayoutRect& rect) {
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  // A point of the horizontal band left of and above the controls it carries.
  static QPoint BandPoint(const MainLayout& layout) {
    return {layout.SplitHor().left + 2, layout.SplitHor().top + 2};
  }

  // Declared before the store, which is opened on a file inside this directory. Members are
  // destroyed in reverse, so the store goes first.
  TempDir m_config;
  SettingsStore m_store{Q(m_config.File("settings.ini"))};
};

// The lists fill the space the splitters leave; the panel below keeps its
// distance from the bottom edge and, but for the output group, the right one.
TEST_F(MainLayoutTest, ControlsFollowTheWindowSize) {
  auto host = OpenDialog();
  const MainLayout& layout = host->Layout();
  const QSize before = host->size();
  const QRect startBefore = Geometry(*host, kStart);
  const QRect outputBefore = Geometry(*host, kOutputGroup);
  const QRect formatLabelBefore = Geometry(*host, kFormatLabel);
  // Copied before the resize, because layout is a reference and shows the new state afterwards.
  const int listHeight = layout.HeightListSel();

  host->resize(before + QSize(40, 60));
  const LayoutRect r = layout.DialogRect();
  EXPECT_EQ(Geometry(*host, kStart), startBefore.translated(40, 60));
  // The output group moves down with the bottom edge but keeps its left side, so the 40 extra
  // pixels make it wider.
  EXPECT_EQ(Geometry(*host, kOutputGroup), outputBefore.translated(0, 60).adjusted(0, 0, 40, 0));
  EXPECT_EQ(Geometry(*host, kFormatLabel), formatLabelBefore.translated(0, 60));

  const LayoutRect ver = layout.SplitVer();
  const LayoutRect hor = layout.SplitHor();
  const QRect tree = Geometry(*host, kFolderTree);
  const QRect thumbnails = Geometry(*host, kThumbnails);
  const QRect list = Geometry(*host, kSelectedList);
  EXPECT_EQ(layout.HeightListSel(), listHeight);  // the extra height goes to the thumbnails
  EXPECT_EQ(tree, QRect(6, 24, ver.left - 6, ver.bottom - 24));
  EXPECT_EQ(thumbnails, QRect(ver.right, 24, r.right - r.left - ver.right - 12, hor.top - 24));
  EXPECT_EQ(list, QRect(ver.right, hor.bottom, r.right - ver.right - 12, listHeight));
  EXPECT_EQ(hor.Height(), 36);
  // QRect's bottom() is top + height - 1, so 1 is added to compare it with the layout's edge,
  // which lies one past the last pixel.
  EXPECT_EQ(list.bottom() + 1, ver.bottom);
  EXPECT_EQ(Geometry(*host, kSelectedCount).topLeft(), QPoint(ver.right, hor.top + 13));
  EXPECT_EQ(Geometry(*host, kViewImages).topLeft(), QPoint(r.right - 102, hor.top + 4));
  EXPECT_EQ(Geometry(*host, kAdd).topLeft(), QPoint(r.right - 444, hor.top + 4));
}

TEST_F(MainLayoutTest, WindowKeepsItsMinimumSize) {
  auto host = OpenDialog();
  host->resize(300, 200);
  // The minimum applies to the window with its frame, while resize sets the size without it.
  EXPECT_EQ(host->frameGeometry().size(), QSize(760, 530));
}

TEST_F(MainLayoutTest, SplittersStopAtTheirLimits) {
  auto host = OpenDialog();
  host->resize(790, 600);
  const MainLayout& layout = host->Layout();
  const int right = layout.DialogRect().right;

  DragSplitter(*host, Inside(layout.SplitVer()), QPoint(20, 300));
  // The pointer went to x = 20, but the bar stops at 117. The tree starts at x = 6, which leaves
  // it 117 - 6 = 111 pixels.
  EXPECT_EQ(layout.SplitVer().left, 117);
  EXPECT_EQ(Geometry(*host, kFolderTree).width(), 111);

  DragSplitter(*host, Inside(layout.SplitVer()), QPoint(right - 100, 300));
  EXPECT_EQ(layout.SplitVer().left, right - 571);

  DragSplitter(*host, BandPoint(layout), QPoint(200, 5));
  // The thumbnails start at y = 24, so a band stopped at 36 leaves them 36 - 24 = 12 pixels.
  EXPECT_EQ(layout.SplitHor().top, 36);
  EXPECT_EQ(Geometry(*host, kThumbnails).height(), 12);

  DragSplitter(*host, BandPoint(layout), QPoint(200, 590));
  // The 64 pixels are the band's own 36 plus the 28 that remain for the list.
  EXPECT_EQ(layout.SplitHor().top, layout.SplitVer().bottom - 64);
  EXPECT_EQ(Geometry(*host, kSelectedList).height(), 28);
  EXPECT_EQ(layout.HeightListSel(), 28);
}

TEST_F(MainLayoutTest, ShrinkingResetsWhatNoLongerFits) {
  auto host = OpenDialog();
  host->resize(790, 600);
  const MainLayout& layout = host->Layout();
  // A wide tree and a 300 pixels high list...
  DragSplitter(*host, Inside(layout.SplitVer()), QPoint(700, 300));
  // The top the band needs for a list of 300 pixels: up from the bottom by the list and the band's
  // height of 36.
  const int bandTop = layout.SplitVer().bottom - 300 - 36;
  // A released band has its top 14 pixels above the pointer, although it was grabbed 2 pixels
  // below its top. With a bottom of 540, bandTop is 204, the release is at 218, and the list runs
  // from 240 to 540.
  DragSplitter(*host, BandPoint(layout), QPoint(100, bandTop + 14));
  ASSERT_EQ(layout.HeightListSel(), 300);
  ASSERT_EQ(layout.SplitVer().left, layout.DialogRect().right - 571);
  const LayoutRect wideTree = layout.SplitVer();

  // ...keep their places while they fit...
  host->resize(789, 590);
  EXPECT_EQ(layout.HeightListSel(), 300);
  // The bar keeps its left edge, not its 571 pixels to the right edge.
  EXPECT_EQ(layout.SplitVer().left, wideTree.left);
  // ...and go back to 152 and 186..192 when the window shrinks under them.
  host->resize(780, 540);
  EXPECT_EQ(layout.HeightListSel(), 152);
  EXPECT_EQ(layout.SplitVer().left, 186);
  EXPECT_EQ(layout.SplitVer().right, 192);
  EXPECT_EQ(Geometry(*host, kFolderTree).width(), 180);
  EXPECT_EQ(Geometry(*host, kSelectedList).height(), 152);
}

TEST_F(MainLayoutTest, ControlsMoveOnlyWhenTheSplitterIsReleased) {
  auto host = OpenDialog();
  host->resize(790, 560);
  const MainLayout& layout = host->Layout();
  const QRect tree = Geometry(*host, kFolderTree);
  const QPoint start = Inside(layout.SplitVer());
  const QPoint end = start + QPoint(20, 0);

  QTest::mouseMove(host.get(), start);
  EXPECT_EQ(host->cursor().shape(), Qt::SplitHCursor);
  QTest::mouseMove(host.get(), BandPoint(layout));
  EXPECT_EQ(host->cursor().shape(), Qt::SplitVCursor);
  QTest::mouseMove(host.get(), QPoint(3, 3));
  EXPECT_EQ(host->cursor().shape(), Qt::ArrowCursor);

  QTest::mousePress(host.get(), Qt::LeftButton, {}, start);
  QTest::mouseMove(host.get(), end);
  // During a drag the cursor is set for the whole application, so it holds even when the pointer
  // leaves the bar. It has to be taken back on release, as the last check shows.
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SplitHCursor);
  EXPECT_EQ(Geometry(*host, kFolderTree), tree);
  QTest::mouseRelease(host.get(), Qt::LeftButton, {}, end);
  EXPECT_EQ(layout.SplitVer().left, end.x() - 3);  // the bar is held 3 pixels right of its edge
  EXPECT_EQ(Geometry(*host, kFolderTree).width(), end.x() - 3 - 6);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainLayoutTest, PlaceSizeAndSplittersComeBackNextTime) {
  LayoutRect ver;
  LayoutRect hor;
  int listHeight = 0;
  {
    auto host = OpenDialog();
    host->move(30, 40);
    host->resize(770, 580);
    DragSplitter(*host, Inside(host->Layout().SplitVer()), QPoint(150, 300));
    DragSplitter(*host, BandPoint(host->Layout()), QPoint(100, 200));
    ver = host->Layout().SplitVer();
    hor = host->Layout().SplitHor();
    listHeight = host->Layout().HeightListSel();
    // Closing is what saves the layout, so it must come before the settings are read and the
    // second dialog opens.
    host->reject();
  }
  EXPECT_EQ(settings::Read(m_store, settings::kMainDlgPosX, 0), 30);
  EXPECT_EQ(settings::Read(m_store, settings::kMainDlgPosY, 0), 40);
  EXPECT_EQ(settings::Read(m_store, settings::kMaximized), 0);

  auto host = OpenDialog();
  EXPECT_EQ(host->frameGeometry().topLeft(), QPoint(30, 40));
  // The frame's size is added to 770 by 580, since those were set without it.
  EXPECT_EQ(host->frameGeometry().size(),
            QSize(770, 580) + (host->frameGeometry().size() - host->size()));
  EXPECT_EQ(host->Layout().SplitVer(), ver);
  EXPECT_EQ(host->Layout().SplitHor(), hor);
  EXPECT_EQ(host->Layout().HeightListSel(), listHeight);
}

TEST_F(MainLayoutTest, AMaximizedWindowOpensMaximizedOverItsNormalSize) {
  {
    auto host = OpenDialog();
    host->resize(770, 560);
    // Taken before maximizing, because the normal size is what must be stored for the next start.
    const QSize outer = host->frameGeometry().size();
    host->showMaximized();
    // The window system may maximize with a delay, so closing has to wait until the state has
    // arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->isMaximized(); }));
    host->reject();
    EXPECT_EQ(settings::Read(m_store, settings::kMaximized), 16777216);
    EXPECT_EQ(settings::Read(m_store, settings::kMainDlgWidth, 0), outer.width());
    EXPECT_EQ(settings::Read(m_store, settings::kMainDlgHeight, 0), outer.height());
  }
  auto host = OpenDialog();
  EXPECT_TRUE(host->isMaximized());
}

}  // namespace
