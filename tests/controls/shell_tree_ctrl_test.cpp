#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include <QDir>

#include "shell_tree_ctrl.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Kind = CShellTreeCtrl::ItemKind;

// Child i of the item; a missing one fails the test.
QTreeWidgetItem* Child(const QTreeWidgetItem* item, int i) {
  QTreeWidgetItem* child = item->child(i);
  if (!child) throw std::runtime_error("no such child item");
  return child;
}

QStringList ChildTexts(const QTreeWidgetItem* item) {
  QStringList texts;
  for (int i = 0; i < item->childCount(); ++i) texts.append(item->child(i)->text(0));
  return texts;
}

// A home folder with subfolders (one hidden) and a file.
class ShellTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"pictures", "Beta", "alpha", ".hidden", "pictures/2005"})
      fs::create_directories(fs::path(m_home.Path()) / folder);
    WriteFileBytes(m_home.File("photo.jpg"), {1, 2, 3});
    m_tree.AddRootFolderContent(QString::fromStdString(m_home.Path()));
  }
  QTreeWidgetItem* Desktop() { return Child(m_tree.invisibleRootItem(), 0); }
  QTreeWidgetItem* Home() { return Child(Desktop(), 0); }
  QTreeWidgetItem* Computer() { return Child(Desktop(), 1); }

  TempDir m_home;
  CShellTreeCtrl m_tree;
};

TEST_F(ShellTreeTest, DesktopHoldsHomeAndComputerWithItsVolumes) {
  ASSERT_EQ(m_tree.topLevelItemCount(), 1);
  EXPECT_EQ(Desktop()->text(0), "桌面");
  ASSERT_EQ(Desktop()->childCount(), 2);
  EXPECT_EQ(Home()->text(0), QString::fromStdString(fs::path(m_home.Path()).filename().string()));
  EXPECT_EQ(CShellTreeCtrl::KindOf(Home()), Kind::Folder);
  EXPECT_EQ(Computer()->text(0), "计算机");
  EXPECT_EQ(CShellTreeCtrl::KindOf(Computer()), Kind::Computer);
  EXPECT_TRUE(ChildTexts(Computer()).contains(QDir::toNativeSeparators(QDir::rootPath())));
  for (int i = 0; i < Computer()->childCount(); ++i)
    EXPECT_EQ(CShellTreeCtrl::KindOf(Child(Computer(), i)), Kind::Volume);
  EXPECT_FALSE(Desktop()->isExpanded());
  EXPECT_EQ(Home()->childCount(), 0);  // listed on first expansion only
}

TEST_F(ShellTreeTest, ExpandingListsVisibleSubfoldersOnce) {
  m_tree.Expand(Home());
  EXPECT_TRUE(Home()->isExpanded());
  EXPECT_EQ(ChildTexts(Home()), (QStringList{"alpha", "Beta", "pictures"}));
  m_tree.collapseItem(Home());
  m_tree.expandItem(Home());  // as the user does: already listed
  EXPECT_EQ(Home()->childCount(), 3);

  QTreeWidgetItem* pictures = Child(Home(), 2);
  QTreeWidgetItem* alpha = Child(Home(), 0);
  m_tree.expandItem(pictures);  // the user's expansion lists too
  EXPECT_EQ(ChildTexts(pictures), QStringList{"2005"});
  m_tree.Expand(alpha);
  EXPECT_EQ(alpha->childCount(), 0);
  EXPECT_EQ(alpha->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

TEST_F(ShellTreeTest, SelectedPathIsEmptyForNodesWithoutAFolder) {
  EXPECT_EQ(m_tree.GetSelectedPath(), QString());  // nothing selected
  m_tree.Expand(Home());
  struct Case {
    QTreeWidgetItem* item;
    QString path;
  };
  const Case cases[] = {
      {Desktop(), QString()},
      {Computer(), QString()},
      {Home(), QString::fromStdString(m_home.Path())},
      {Child(Home(), 2), QString::fromStdString(m_home.File("pictures"))},
      {Child(Computer(), 0),
       QDir::toNativeSeparators(
           Child(Computer(), 0)->data(0, CShellTreeCtrl::kPathRole).toString())},
  };
  for (const Case& c : cases) {
    m_tree.setCurrentItem(c.item);
    EXPECT_EQ(m_tree.GetSelectedPath(), QDir::toNativeSeparators(c.path))
        << c.item->text(0).toStdString();
  }
}

}  // namespace
