/*
 * Checks a folder tree widget against a real temporary folder on disk. The fixture makes the
 * folders first and then hands their path to the tree, which shows it as the home item under the
 * desktop item, beside the computer item with its volumes. The tests expand, select or press keys
 * and compare item texts with what the disk holds. Folder changes made behind the tree's back are
 * seen only while the event loop runs, so those tests poll with a time limit instead of checking
 * at once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include "shell_tree_ctrl.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Kind = CShellTreeCtrl::ItemKind;

// Child i of the item; a missing one fails the test.
QTreeWidgetItem* Child(const QTreeWidgetItem* item, int i) {
  // QTreeWidgetItem::child() gives null for an index out of range. The throw ends the test body
  // here, before a caller can use the null pointer.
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
    // Made out of order and in mixed case on purpose: a listing sorted by character code would put
    // "Beta" before "alpha". "pictures/2005" gives a second level to expand.
    for (const char* folder : {"pictures", "Beta", "alpha", ".hidden", "pictures/2005"})
      fs::create_directories(fs::path(m_home.Path()) / folder);
    // A plain file, which must stay out of the folder lists and be refused by SelectPath().
    WriteFileBytes(m_home.File("photo.jpg"), {1, 2, 3});
    m_tree.AddRootFolderContent(QString::fromStdString(m_home.Path()));
  }
  // These three look the item up on each call instead of keeping a pointer, so they stay usable
  // after the tree has replaced items.
  QTreeWidgetItem* Desktop() { return Child(m_tree.invisibleRootItem(), 0); }
  QTreeWidgetItem* Home() { return Child(Desktop(), 0); }
  QTreeWidgetItem* Computer() { return Child(Desktop(), 1); }

  // Declared before the tree, so it is destroyed after it: the tree never outlives the object that
  // stands for its folder.
  TempDir m_home;
  CShellTreeCtrl m_tree;
};

TEST_F(ShellTreeTest, DesktopHoldsHomeAndComputerWithItsVolumes) {
  ASSERT_EQ(m_tree.topLevelItemCount(), 1);
  EXPECT_EQ(Desktop()->text(0), "桌面");
  ASSERT_EQ(Desktop()->childCount(), 2);
  // The home item is labelled with the last part of the path only: "/tmp/abc" would show as "abc".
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
  // The children are checked straight after the call, with no waiting, so Expand() has to list the
  // folder before it returns.
  m_tree.Expand(Home());
  EXPECT_TRUE(Home()->isExpanded());
  EXPECT_EQ(ChildTexts(Home()), (QStringList{"alpha", "Beta", "pictures"}));
  // A second listing that added to the first would leave 6 children here instead of 3.
  m_tree.collapseItem(Home());
  m_tree.expandItem(Home());  // as the user does: already listed
  EXPECT_EQ(Home()->childCount(), 3);

  QTreeWidgetItem* pictures = Child(Home(), 2);
  QTreeWidgetItem* alpha = Child(Home(), 0);
  m_tree.expandItem(pictures);  // the user's expansion lists too
  EXPECT_EQ(ChildTexts(pictures), QStringList{"2005"});
  // "alpha" is empty, and that is known only once it has been listed. From then on the policy must
  // hide the expand arrow, as there is nothing to open.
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
  // Built after the home item is expanded, because the "pictures" entry needs its children: index
  // 2 after "alpha" and "Beta". The volume's expected path comes from the item's own data, as
  // volumes differ between machines.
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

// The tree follows the file system while it shows a folder: folders made,
// renamed and removed in a listed folder come and go within a second, with
// what was listed below a removed one.
TEST_F(ShellTreeTest, FollowsFoldersMadeRenamedAndRemoved) {
  // Both levels are listed first, since the tree follows only the folders it has listed.
  m_tree.Expand(Home());
  m_tree.Expand(Child(Home(), 2));  // pictures, with 2005 listed below it
  const fs::path home = m_home.Path();
  const auto texts = [&] { return ChildTexts(Home()); };

  fs::create_directory(home / "new");
  // qWaitFor() runs the event loop while it polls, which lets change notices reach the tree. It
  // gives up and returns false after 1000 ms.
  EXPECT_TRUE(QTest::qWaitFor([&] { return texts().contains("new"); }, 1000));
  EXPECT_EQ(texts(), (QStringList{"alpha", "Beta", "new", "pictures"}));

  fs::rename(home / "new", home / "renamed");
  EXPECT_TRUE(QTest::qWaitFor([&] { return texts().contains("renamed"); }, 1000));
  // Checked without another wait: the old name must go in the same update that brings the new one.
  EXPECT_FALSE(texts().contains("new"));

  fs::remove_all(home / "pictures");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !texts().contains("pictures"); }, 1000));
  EXPECT_EQ(texts(), (QStringList{"alpha", "Beta", "renamed"}));

  // Made again, it is a new folder to list, and it is followed too.
  fs::create_directories(home / "pictures/2006");
  // Fatal on failure, because index 2 below is "pictures" only if it has come back: the order is
  // then "alpha", "Beta", "pictures", "renamed".
  ASSERT_TRUE(QTest::qWaitFor([&] { return texts().contains("pictures"); }, 1000));
  m_tree.Expand(Child(Home(), 2));
  EXPECT_EQ(ChildTexts(Child(Home(), 2)), QStringList{"2006"});
  fs::create_directory(home / "pictures/2007");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // Looked up afresh on each poll, as an update may replace the items between two polls.
        return ChildTexts(Child(Home(), 2)) == QStringList({"2006", "2007"});
      },
      1000));
}

TEST_F(ShellTreeTest, F5ListsEveryListedFolderAgainAtOnce) {
  m_tree.Expand(Home());
  fs::create_directory(fs::path(m_home.Path()) / "fresh");
  fs::remove(fs::path(m_home.Path()) / "alpha");
  // No wait follows the key, so the new listing must be complete when the key press has been
  // handled, without help from a change notice.
  QTest::keyClick(&m_tree, Qt::Key_F5);
  EXPECT_EQ(ChildTexts(Home()), (QStringList{"Beta", "fresh", "pictures"}));
}

TEST_F(ShellTreeTest, SelectsAFolderGivenByItsPath) {
  const fs::path home = m_home.Path();
  fs::create_directories(home / ".hidden/inner");
  struct Case {
    std::string path;
    QStringList itemsDown;  // texts from the home item down
  };
  // No item has been expanded by hand, so SelectPath() has to list and open each level on the way
  // down. The cases share one tree, and each later one starts from what the earlier ones opened.
  const Case cases[] = {
      {(home / "pictures/2005").string(), {"pictures", "2005"}},
      {(home / "pictures/2005/").string(), {"pictures", "2005"}},  // a trailing separator
      {(home / ".hidden/inner").string(), {".hidden", "inner"}},   // hidden, shown when chosen
      {home.string(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(m_tree.SelectPath(QString::fromStdString(c.path)));
    // Walks down from the home item. For {"pictures", "2005"} both home and "pictures" must be
    // expanded, while "2005" itself need not be. With an empty list the walk stays at home, which
    // must then be the current item.
    QTreeWidgetItem* item = Home();
    for (const QString& text : c.itemsDown) {
      EXPECT_TRUE(item->isExpanded());
      // Found by text and not by index, since a hidden folder that has been chosen joins the list
      // and shifts the others.
      QTreeWidgetItem* next = nullptr;
      for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == text) next = item->child(i);
      ASSERT_NE(next, nullptr) << text.toStdString();
      item = next;
    }
    EXPECT_EQ(m_tree.currentItem(), item);
    EXPECT_EQ(m_tree.GetSelectedPath(),
              QDir::toNativeSeparators(QDir::cleanPath(QString::fromStdString(c.path))));
  }
  // Outside the home folder, from the volume it is on.
  const TempDir elsewhere;
  // A folder under the home path would be reached through the home item, so the volume check would
  // not apply. The test compares plain prefixes, so "/tmp/a12" also counts as inside "/tmp/a1" and
  // is skipped.
  if (!QString::fromStdString(elsewhere.Path()).startsWith(QString::fromStdString(home.string()))) {
    ASSERT_TRUE(m_tree.SelectPath(QString::fromStdString(elsewhere.Path())));
    EXPECT_EQ(m_tree.GetSelectedPath(),
              QDir::toNativeSeparators(QString::fromStdString(elsewhere.Path())));
    // Climbs while the item is a plain folder. Had the path been selected below the home item,
    // which is a folder too, the climb would pass it and end at the desktop, not at a volume.
    QTreeWidgetItem* up = m_tree.currentItem();
    while (up->parent() && CShellTreeCtrl::KindOf(up) == Kind::Folder) up = up->parent();
    EXPECT_EQ(CShellTreeCtrl::KindOf(up), Kind::Volume);
  }
  // An existing file and a missing path both give false.
  EXPECT_FALSE(m_tree.SelectPath(QString::fromStdString((home / "photo.jpg").string())));
  EXPECT_FALSE(m_tree.SelectPath(QString::fromStdString((home / "missing").string())));
}

// A name longer than the tree is wide scrolls the tree sideways; the
// pointer over a name cut at the edge shows it whole.
TEST_F(ShellTreeTest, LongNamesScrollAndShowWholeInATip) {
  const QString name = QString(60, QLatin1Char('x'));
  fs::create_directory(fs::path(m_home.Path()) / name.toStdString());
  m_tree.resize(150, 300);
  m_tree.show();
  // Item rectangles and scroll ranges mean something only after the window is laid out and shown.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_tree));
  // The desktop item starts collapsed, so the home item and its children have no place on screen
  // until it is opened.
  m_tree.Expand(Desktop());
  m_tree.Expand(Home());
  QTest::qWait(50);  // the column takes its new width on the next layout
  EXPECT_GT(m_tree.horizontalScrollBar()->maximum(), 0);

  QTreeWidgetItem* longItem = nullptr;
  for (int i = 0; i < Home()->childCount(); ++i)
    if (Home()->child(i)->text(0) == name) longItem = Home()->child(i);
  ASSERT_NE(longItem, nullptr);
  EXPECT_FALSE(longItem->icon(0).isNull());
  // visualItemRect() is in viewport coordinates, so the event goes to the viewport, with the same
  // point mapped to the screen as its global position.
  const QPoint over = m_tree.visualItemRect(longItem).center();
  QHelpEvent tip(QEvent::ToolTip, over, m_tree.viewport()->mapToGlobal(over));
  QApplication::sendEvent(m_tree.viewport(), &tip);
  EXPECT_EQ(QToolTip::text(), name);

  // A point inside the row of "alpha", a name short enough to fit, for which no tip may stay.
  const QPoint shortName = m_tree.visualItemRect(Child(Home(), 0)).topLeft() + QPoint(30, 2);
  QHelpEvent none(QEvent::ToolTip, shortName, m_tree.viewport()->mapToGlobal(shortName));
  QApplication::sendEvent(m_tree.viewport(), &none);
  // Qt hides a tip after a short delay and keeps its text until then, so an empty text has to be
  // waited for.
  EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::text().isEmpty(); }, 2000));
}

}  // namespace
