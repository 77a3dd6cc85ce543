/*
 * Checks the folder tree on its own and then inside the main dialog. The first test looks at which
 * nodes stand open after setup, with a temporary folder passed in as home. The second redirects
 * the home folder through the environment, builds the whole dialog and follows a selection in the
 * tree through to the folder scan and the thumbnail view.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "folder_thumbnails.h"
#include "folder_tree_setup.h"
#include "image_files.h"
#include "main_window_controls.h"
#include "settings_store.h"
#include "shell_tree_ctrl.h"
#include "temp_dir.h"

namespace {

TEST(SetUpFolderTree, OpensTheDesktopAndTheDrivesOnly) {
  const TempDir home;
  std::filesystem::create_directory(home.File("pictures"));
  CShellTreeCtrl tree;
  SetUpFolderTree(tree, QString::fromStdString(home.Path()));

  const QTreeWidgetItem* desktop = tree.topLevelItem(0);
  ASSERT_NE(desktop, nullptr);
  ASSERT_EQ(desktop->childCount(), 2);
  const QTreeWidgetItem* homeItem = desktop->child(0);
  const QTreeWidgetItem* computer = desktop->child(1);
  ASSERT_TRUE(homeItem && computer);
  EXPECT_TRUE(desktop->isExpanded());
  EXPECT_FALSE(homeItem->isExpanded());  // tried first, then closed again
  // The single child is the "pictures" folder created above, which shows that the node was filled
  // although it is closed.
  EXPECT_EQ(homeItem->childCount(), 1);  // but its folders were listed
  EXPECT_TRUE(computer->isExpanded());
  EXPECT_GT(computer->childCount(), 0);
  EXPECT_TRUE(tree.selectedItems().isEmpty());
  EXPECT_EQ(tree.GetSelectedPath(), QString());
}

// Points the home folder elsewhere for the life of the object.
class ScopedHome {
 public:
  // The initialisers read the old values before the body replaces them. Both variables are set
  // because the one that names the home folder differs between platforms.
  explicit ScopedHome(const std::string& path)
      : m_home(qgetenv("HOME")), m_profile(qgetenv("USERPROFILE")) {
    qputenv("HOME", QByteArray::fromStdString(path));
    qputenv("USERPROFILE", QByteArray::fromStdString(path));
  }
  ~ScopedHome() {
    qputenv("HOME", m_home);
    qputenv("USERPROFILE", m_profile);
  }
  // A copy would restore the environment a second time, possibly while another object still needs
  // its own home folder in place.
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

 private:
  QByteArray m_home;
  QByteArray m_profile;
};

TEST(FolderTree, ChoosingAFolderShowsItsImagesAndANodeWithoutOneNothing) {
  const TempDir home;
  ASSERT_TRUE(WriteImageFile(home.File("one.png"), 8, 8, kFormatPng));
  ASSERT_TRUE(WriteImageFile(home.File("two.jpg"), 8, 8, kFormatJpeg));
  const TempDir config;
  SettingsStore store(QString::fromStdString(config.File("settings.ini")));
  // Declared before the dialog, so the tree is built with the temporary home, and the old one
  // returns only after the dialog is destroyed.
  const ScopedHome scopedHome(home.Path());
  CMainDialog dialog(store);
  auto& tree = MainControl<CShellTreeCtrl>(dialog, res::main_dlg::kFolderTree);
  const QTreeWidgetItem* desktop = tree.topLevelItem(0);
  ASSERT_NE(desktop, nullptr);
  ASSERT_GE(desktop->childCount(), 2);

  // The scan runs within this call, so the folder and the item count can be checked without
  // waiting for thumbnails to be decoded.
  tree.setCurrentItem(desktop->child(0));  // the home folder
  EXPECT_EQ(dialog.Thumbnails().CurrentFolder(), home.Path());
  EXPECT_EQ(ThumbnailView(dialog).count(), 2);
  tree.setCurrentItem(desktop->child(1));  // the computer: no folder of its own
  EXPECT_EQ(ThumbnailView(dialog).count(), 0);
}

}  // namespace
