#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "dialog_builder.h"
#include "image_files.h"
#include "main_dialog_host.h"
#include "report_list_ctrl.h"
#include "resource_ids.h"
#include "settings_store.h"
#include "temp_dir.h"
#include "thumbnail_list_ctrl.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

class ThumbnailDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) ASSERT_TRUE(WriteImageFile(m_dir.File(name), 8, 8, kFormatJpeg));
    m_host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
    m_host.Folder().ScanFolder(Q(m_dir.Path()));
    m_host.Thumbnails().item(0)->setSelected(true);
    m_host.Thumbnails().item(2)->setSelected(true);
  }

  static QPoint CentreOf(const QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }
  QWidget& ListViewport() const { return *m_host.List().viewport(); }
  QWidget& ListHeader() const { return *m_host.List().header(); }
  QWidget& ThumbnailViewport() const { return *m_host.Thumbnails().viewport(); }
  QWidget& AddButton() const { return *res::FindControl(m_host, res::main_dlg::kAdd); }

  // The dialog holds the mouse during a drag: its events go to the dialog.
  void SendToDialog(QEvent::Type type, const QPoint& globalPos) {
    const QPoint local = m_host.mapFromGlobal(globalPos);
    QMouseEvent event(type, local, globalPos, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_host, &event);
  }
  static Qt::CursorShape DragCursor() {
    return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
  }

  TempDir m_dir;
  TempDir m_config;
  SettingsStore m_store{Q(m_config.File("settings.ini"))};
  MainDialogHost m_host{m_store, Q(m_config.Path())};
};

TEST_F(ThumbnailDragTest, CursorShowsWhereADropWouldAdd) {
  emit m_host.Thumbnails().beginDrag();
  EXPECT_TRUE(m_host.Drag().IsDragging());
  EXPECT_EQ(QWidget::mouseGrabber(), &m_host);
  struct Case {
    QWidget* over;
    Qt::CursorShape cursor;
  };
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
  EXPECT_FALSE(m_host.Drag().IsDragging());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ThumbnailDragTest, OnlyADropOnTheSelectedListAdds) {
  struct Case {
    const char* label;
    QWidget* target;
    int rows;
  };
  const Case cases[] = {
      {"thumbnail view", &ThumbnailViewport(), 0},
      {"column header", &ListHeader(), 0},
      {"another control", &AddButton(), 0},
      {"selected list", &ListViewport(), 2},  // the selected thumbnails, a.jpg and c.jpg
  };
  for (const Case& c : cases) {
    emit m_host.Thumbnails().beginDrag();
    SendToDialog(QEvent::MouseMove, CentreOf(*c.target));
    SendToDialog(QEvent::MouseButtonRelease, CentreOf(*c.target));
    EXPECT_EQ(m_host.List().GetRowCount(), c.rows) << c.label;
  }
  EXPECT_EQ(m_host.List().GetRawText(0, 0), "a.jpg");
  EXPECT_EQ(m_host.List().GetRawText(1, 0), "c.jpg");
}

// Without a drag the dialog's mouse events are the splitters'.
TEST_F(ThumbnailDragTest, MouseEventsWithoutADragAreLeftAlone) {
  EXPECT_FALSE(m_host.Drag().MouseMove(CentreOf(ListViewport())));
  EXPECT_FALSE(m_host.Drag().MouseRelease(CentreOf(ListViewport())));
  EXPECT_EQ(m_host.List().GetRowCount(), 0);
}

}  // namespace
