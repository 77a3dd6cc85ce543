#include <gtest/gtest.h>

#include <filesystem>

#include "folder_tree_setup.h"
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
  EXPECT_EQ(homeItem->childCount(), 1);  // but its folders were listed
  EXPECT_TRUE(computer->isExpanded());
  EXPECT_GT(computer->childCount(), 0);
  EXPECT_TRUE(tree.selectedItems().isEmpty());
  EXPECT_EQ(tree.GetSelectedPath(), QString());
}

}  // namespace
