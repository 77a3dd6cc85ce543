// What the viewer's commands change in the main dialog's lists: the folder's
// thumbnails and names, and the selected images list.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <QTest>

#include "dialog_driver.h"
#include "folder_thumbnails.h"
#include "image_files.h"
#include "image_viewer_dialog.h"
#include "main_dialog.h"
#include "main_window_controls.h"
#include "resource_ids.h"
#include "scoped_data_home.h"
#include "settings_store.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace ids = res::main_dlg;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The main dialog over a folder of three images; each viewer it opens is
// shown (not run modally) and handed to the test's act.
class ViewerListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(m_dir.File("data"));
    for (const char* name : {"a.png", "b.png", "c.png"}) {
      ASSERT_TRUE(WriteImageFile(m_dir.File(name), 40, 30, kFormatPng));
      m_files.push_back(m_dir.File(name));
    }
    m_dialog.SetViewerRunner([this](SettingsStore& store, const ViewerRequest& request) {
      const auto viewer = MakeImageViewer(store, request);
      viewer->show();
      if (m_act) m_act(*viewer);
    });
    m_dialog.show();
    m_dialog.ScanFolder(Q(m_dir.Path()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_dialog.Thumbnails().IsLoaderRunning(); }, 60000));
  }

  void Press(CImageViewerDialog& viewer, Qt::Key key,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&viewer, key, modifiers);
  }
  QStringList Labels() const {
    QStringList labels;
    for (int i = 0; i < ThumbnailView(m_dialog).count(); ++i)
      labels.append(ThumbnailView(m_dialog).item(i)->text());
    return labels;
  }
  QStringList SelectedPaths() const {
    QStringList paths;
    for (const std::string& path : m_dialog.SelectedPaths()) paths.append(Q(path));
    return paths;
  }

  TempDir m_dir;
  TempDir m_config;
  ScopedDataHome m_dataHome{m_dir.File("data")};
  SettingsStore m_store{Q(m_config.File("settings.ini"))};
  RecordedMessages m_messages;  // every question answered Yes
  CMainDialog m_dialog{m_store};
  std::vector<std::string> m_files;
  std::function<void(CImageViewerDialog&)> m_act;
};

TEST_F(ViewerListsTest, AFileDeletedFromTheFolderLeavesItsThumbnailAndComesBackWithIt) {
  const QStringList all = {"40x30\na.png", "40x30\nb.png", "40x30\nc.png"};
  ASSERT_EQ(Labels(), all);
  ThumbnailView(m_dialog).setCurrentRow(1);
  m_act = [&](CImageViewerDialog& viewer) {
    ASSERT_EQ(viewer.Index(), 1);
    Press(viewer, Qt::Key_Delete);
    EXPECT_FALSE(fs::exists(m_files[1]));
    EXPECT_EQ(m_dialog.Thumbnails().Names(), (std::vector<std::string>{"a.png", "c.png"}));
    EXPECT_EQ(Labels(), (QStringList{all[0], all[2]}));
    EXPECT_EQ(m_dialog.ViewPaths(), (std::vector<std::string>{m_files[0], m_files[2]}));

    Press(viewer, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(fs::exists(m_files[1]));
    EXPECT_EQ(m_dialog.Thumbnails().Names(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(m_dialog.ViewPaths(), m_files);
    EXPECT_EQ(viewer.Index(), 1);
  };
  m_dialog.OnCommand(ids::kViewImages);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m_dialog.Thumbnails().IsLoaderRunning(); }, 60000));
  EXPECT_EQ(Labels(), all);  // its thumbnail made again
}

TEST_F(ViewerListsTest, AddToListTakesTheThumbnailShownAlone) {
  ThumbnailView(m_dialog).item(0)->setSelected(true);
  ThumbnailView(m_dialog).item(2)->setSelected(true);
  ThumbnailView(m_dialog).setCurrentRow(1, QItemSelectionModel::NoUpdate);
  m_act = [](CImageViewerDialog& viewer) { viewer.OnCommand(res::viewer_dlg::kAddToList); };
  m_dialog.OnCommand(ids::kViewImages);
  EXPECT_EQ(SelectedPaths(), QStringList{Q(m_files[1])});
  EXPECT_EQ(SelectedCount(m_dialog).text(), "选定的图像: 1");
  const QList<QListWidgetItem*> selected = ThumbnailView(m_dialog).selectedItems();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected[0], ThumbnailView(m_dialog).item(1));
}

// The Delete key leaves the selected images list as it is; removing from the
// list afterwards takes the row of the picture shown, though the two lists
// no longer match row for row.
TEST_F(ViewerListsTest, RemoveFromListTakesTheRowOfThePictureShown) {
  for (int i = 0; i < 3; ++i) ThumbnailView(m_dialog).item(i)->setSelected(true);
  m_dialog.OnCommand(ids::kAdd);
  ASSERT_EQ(SelectedPaths().size(), 3);
  m_act = [&](CImageViewerDialog& viewer) {
    ASSERT_EQ(viewer.Mode(), ViewerMode::SelectedList);
    Press(viewer, Qt::Key_Delete);  // a goes to the trash, b shows
    EXPECT_EQ(SelectedPaths().size(), 3);
    viewer.OnCommand(res::viewer_dlg::kRemoveFromList);
    EXPECT_EQ(viewer.Picture()->path, m_files[2]);
  };
  m_dialog.OnCommand(ids::kPreview);
  EXPECT_EQ(SelectedPaths(), (QStringList{Q(m_files[0]), Q(m_files[2])}));
  EXPECT_EQ(SelectedCount(m_dialog).text(), "选定的图像: 2");
  EXPECT_EQ(m_dialog.Thumbnails().Names().size(), 3u);  // the folder's view is not touched
}

}  // namespace
