/*
 * Checks a thumbnail list widget by sending it keys, mouse events and context menu events and
 * watching what comes out. The fixture shows five items without pictures, so sizes and hit
 * positions are those of a laid out view. The widget acts on little itself: drags, double clicks
 * and menu choices leave as signals, which the tests count with QSignalSpy. The selection mark
 * tells which row the last action touched.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "popup_chooser.h"
#include "resource_ids.h"
#include "thumbnail_list_ctrl.h"

namespace {

class ThumbnailListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_view.resize(500, 300);
    for (int i = 0; i < 5; ++i) m_view.addItem(QStringLiteral("img%1.jpg").arg(i));
    m_view.show();
  }
  // In viewport coordinates, which is why the tests send their mouse events to the viewport and
  // not to the widget.
  QPoint ItemCentre(int row) { return m_view.visualItemRect(m_view.item(row)).center(); }

  CThumbnailListCtrl m_view;
};

// Labels start as the name and become "WxH\nname" once a thumbnail is drawn.
TEST_F(ThumbnailListTest, EveryItemHasRoomForAPictureAndTwoLines) {
  // Only item 3 gets a second line, so rows 0 and 3 compare a label before and after its thumbnail
  // is drawn. Equal sizes mean that the grid does not shift when pictures arrive.
  m_view.item(3)->setText("800x600\nimg3.jpg");
  const int needed = CThumbnailListCtrl::kThumbHeight + 2 * m_view.fontMetrics().height();
  for (int row : {0, 3}) {
    const QRect cell = m_view.visualItemRect(m_view.item(row));
    EXPECT_GE(cell.height(), needed) << row;
    EXPECT_GE(cell.width(), CThumbnailListCtrl::kThumbWidth) << row;
  }
  EXPECT_EQ(m_view.visualItemRect(m_view.item(0)).size(),
            m_view.visualItemRect(m_view.item(3)).size());
}

TEST_F(ThumbnailListTest, CtrlASelectsEveryItem) {
  QTest::keyClick(&m_view, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(m_view.selectedItems().size(), 5);
  // Rows count from 0, so the mark ends on the last of the five.
  EXPECT_EQ(m_view.GetSelectionMark(), 4);
}

TEST_F(ThumbnailListTest, ContextMenuOffersAddAndViewEvenWithoutSelection) {
  QSignalSpy commands(&m_view, &CThumbnailListCtrl::commandRequested);
  for (const int command : {res::main_dlg::kAdd, res::main_dlg::kViewImages}) {
    // Must exist before the event is sent, because the menu opens and is answered while
    // sendEvent() runs.
    PopupChooser chooser(command);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3),
                            m_view.viewport()->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(m_view.viewport(), &event);
    EXPECT_EQ(chooser.Texts(), (QStringList{"添加选定图片到列表中(&A)", "查看(&V)"}));
  }
  ASSERT_EQ(commands.count(), 2);
  EXPECT_EQ(commands[0][0].toInt(), res::main_dlg::kAdd);
  EXPECT_EQ(commands[1][0].toInt(), res::main_dlg::kViewImages);
  EXPECT_TRUE(m_view.selectedItems().isEmpty());
}

TEST_F(ThumbnailListTest, DraggingAnItemIsHandedOnWithoutADragOfItsOwn) {
  QSignalSpy drags(&m_view, &CThumbnailListCtrl::beginDrag);
  const QPoint start = ItemCentre(1);
  QTest::mousePress(m_view.viewport(), Qt::LeftButton, {}, start);
  // The moves end at 1, 2 and 3 times Qt's drag distance: with a distance of 10 that is 10, 20 and
  // 30 pixels. Each is far enough to start a drag, yet one press may report only one.
  const int distance = QApplication::startDragDistance();
  for (int step = 1; step <= 3; ++step) {
    QMouseEvent move(QEvent::MouseMove, start + QPoint(step * distance, 0),
                     m_view.viewport()->mapToGlobal(start + QPoint(step * distance, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view.viewport(), &move);
  }
  QTest::mouseRelease(m_view.viewport(), Qt::LeftButton, {}, start + QPoint(3 * distance, 0));
  EXPECT_EQ(drags.count(), 1);
  EXPECT_EQ(m_view.GetSelectionMark(), 1);
}

TEST_F(ThumbnailListTest, DoubleClickIsHandedOn) {
  QSignalSpy clicks(&m_view, &CThumbnailListCtrl::listDoubleClicked);
  // The double click also moves the mark to its row, so a receiver of the signal can ask which
  // item was meant.
  QTest::mouseDClick(m_view.viewport(), Qt::LeftButton, {}, ItemCentre(2));
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(m_view.GetSelectionMark(), 2);
}

}  // namespace
