/*
 * Simulates dragging thumbnails onto the selected images list and checks the cursor, the mouse
 * grab and the rows added. A drag starts with the thumbnail view's beginDrag signal, after which
 * the dialog holds the mouse, so moves and the release are sent to the dialog and it works out
 * which widget lies under the global position. The release ends the drag, and on the list's
 * viewport it adds the selected thumbnails.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "dialog_builder.h"
#include "image_files.h"
#include "main_window_controls.h"
#include "resource_ids.h"
#include "settings_store.h"
#include "temp_dir.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

class ThumbnailDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
      ASSERT_TRUE(WriteImageFile(m_dir.File(name), 8, 8, kFormatJpeg));
    m_dialog.show();
    // Only a visible widget can grab the mouse, and the global positions used below need a window
    // that is already laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dialog));
    m_dialog.ScanFolder(Q(m_dir.Path()));
    ThumbnailView(m_dialog).item(0)->setSelected(true);
    ThumbnailView(m_dialog).item(2)->setSelected(true);
  }

  static QPoint CentreOf(const QWidget& widget) {
    return widget.mapToGlobal(widget.rect().center());
  }
  // The viewport is the area holding the rows. The column header is a separate child widget, so
  // the tests can aim at each of them.
  QWidget& ListViewport() const { return *SelectedList(m_dialog).viewport(); }
  QWidget& ListHeader() const { return *SelectedList(m_dialog).header(); }
  QWidget& ThumbnailViewport() const { return *ThumbnailView(m_dialog).viewport(); }
  QWidget& AddButton() const { return MainControl<QWidget>(m_dialog, res::main_dlg::kAdd); }
  int Rows() const { return SelectedList(m_dialog).GetRowCount(); }
  void BeginDrag() { emit ThumbnailView(m_dialog).beginDrag(); }

  // The dialog holds the mouse during a drag: its events go to the dialog.
  void SendToDialog(QEvent::Type type, const QPoint& globalPos) {
    // The position is given both relative to the dialog and on the screen, and the two must name
    // the same point.
    const QPoint local = m_dialog.mapFromGlobal(globalPos);
    QMouseEvent event(type, local, globalPos, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&m_dialog, &event);
  }
  static Qt::CursorShape DragCursor() {
    // Without an override cursor this gives the arrow, which matches neither cursor expected
    // during a drag.
    return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                          : Qt::ArrowCursor;
  }

  TempDir m_dir;
  TempDir m_config;
  SettingsStore m_store{Q(m_config.File("settings.ini"))};
  CMainDialog m_dialog{m_store};
};

TEST_F(ThumbnailDragTest, CursorShowsWhereADropWouldAdd) {
  BeginDrag();
  EXPECT_EQ(QWidget::mouseGrabber(), &m_dialog);
  struct Case {
    QWidget* over;
    Qt::CursorShape cursor;
  };
  // The copy cursor over the thumbnail view does not mean that a drop there adds rows: the next
  // test expects 0 for it.
  const Case cases[] = {
      {&ThumbnailViewport(), Qt::DragCopyCursor},
      {&ListViewport(), Qt::DragCopyCursor},
      {&ListHeader(), Qt::ForbiddenCursor},
      {&AddButton(), Qt::ForbiddenCursor},
  };
  for (const Case& c : cases) {
    SendToDialog(QEvent::MouseMove, CentreOf(*c.over));
    EXPECT_EQ(DragCursor(), c.cursor) << c.over->metaObject()->className();
  }
  SendToDialog(QEvent::MouseButtonRelease, CentreOf(AddButton()));
  // Even a drop on a target that takes nothing must give back the mouse and the cursor, or the
  // whole application would stay in the drag state.
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ThumbnailDragTest, OnlyADropOnTheSelectedListAdds) {
  struct Case {
    const char* label;
    QWidget* target;
    int rows;
  };
  // The list comes last because its two rows stay, and every case before it expects an empty list.
  const Case cases[] = {
      {"thumbnail view", &ThumbnailViewport(), 0},
      {"column header", &ListHeader(), 0},
      {"another control", &AddButton(), 0},
      {"selected list", &ListViewport(), 2},  // the selected thumbnails, a.jpg and c.jpg
  };
  for (const Case& c : cases) {
    BeginDrag();
    SendToDialog(QEvent::MouseMove, CentreOf(*c.target));
    SendToDialog(QEvent::MouseButtonRelease, CentreOf(*c.target));
    EXPECT_EQ(Rows(), c.rows) << c.label;
  }
  EXPECT_EQ(SelectedList(m_dialog).GetRawText(0, 0), "a.jpg");
  EXPECT_EQ(SelectedList(m_dialog).GetRawText(1, 0), "c.jpg");
}

// Without a drag the dialog's mouse serves the splitters: a release over the
// list adds nothing.
TEST_F(ThumbnailDragTest, MouseEventsWithoutADragAreLeftAlone) {
  SendToDialog(QEvent::MouseMove, CentreOf(ListViewport()));
  SendToDialog(QEvent::MouseButtonRelease, CentreOf(ListViewport()));
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
