/*
 * Checks the popup menus that BuildPopupMenu makes: their titles, the order and texts of their
 * items, their object names and check marks. Ids reduces a menu to a list of command ids, so one
 * comparison covers a whole layout, separators included. The last test changes a built menu
 * through CheckMenuItem and EnableMenuItem and reads the result back with FindMenuAction.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include <QAction>
#include <QMenu>

#include "menus.h"
#include "resource_ids.h"

using namespace res;

namespace {

// The items of a built menu: command ids, 0 for a separator.
std::vector<int> Ids(const QMenu& menu) {
  std::vector<int> ids;
  // toInt() gives 0 for data that is not a number, so an item that lost its command id would read
  // as a separator here.
  for (const QAction* action : menu.actions())
    ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
  return ids;
}

// Keyed by command id and not by position, so one table serves the three modes. The test looks
// texts up with at(), which throws for an unlisted id, so a new viewer command needs an entry
// here.
const std::map<int, QString> kViewerTexts = {
    {16, "下一张图片"}, {32772, "上一张图片"},  {32786, "从列表中删除"}, {32776, "添加到列表中"},
    {32784, "放大"},    {32785, "缩小"},        {32774, "实际大小"},     {32775, "适合图像"},
    {32779, "幻灯片"},  {32780, "幻灯片延时"},  {32781, "复制到..."},    {32782, "移动到..."},
    {32783, "删除"},    {32787, "背景颜色..."}, {32773, "退出"},
};

}  // namespace

TEST(Menus, ViewerPopupsFollowTheModes) {
  // Indexed by mode. Mode 0 offers 32786 and mode 1 offers 32776 in the same place, mode 2
  // neither; the group 32781 to 32783 and the item 32787 are absent from mode 0.
  const std::vector<int> expected[] = {
      // selected list
      {16, 32772, 0, 32786, 0, 32784, 32785, 0, 32774, 32775, 0, 32779, 32780, 0, 32773},
      // folder
      {16,    32772, 0, 32776, 0,     32784, 32785, 0,     32774, 32775, 0,
       32779, 32780, 0, 32781, 32782, 32783, 0,     32787, 0,     32773},
      // results
      {16, 32772, 0, 32784, 32785, 0, 32774, 32775, 0, 32779, 32780, 0, 32781, 32782, 32783, 0,
       32787, 0, 32773},
  };
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    std::unique_ptr<QMenu> menu(BuildPopupMenu(menu::kViewer, mode, nullptr));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("PREVIEW"));
    EXPECT_EQ(Ids(*menu), expected[mode]);
    for (const QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      const int id = action->data().toInt();
      EXPECT_EQ(action->text(), kViewerTexts.at(id)) << id;
      EXPECT_EQ(action->objectName(), QString::number(id));
      EXPECT_EQ(action->isChecked(), id == viewer_dlg::kActualSize) << id;  // as loaded
    }
  }
  // Modes just outside 0 to 2 must give no menu rather than the nearest layout.
  EXPECT_EQ(BuildPopupMenu(menu::kViewer, 3, nullptr), nullptr);
  EXPECT_EQ(BuildPopupMenu(menu::kViewer, -1, nullptr), nullptr);
}

TEST(Menus, ListContextMenus) {
  struct Case {
    int menu;
    const char* title;
    std::vector<int> ids;
    QStringList texts;
  };
  const Case cases[] = {
      {menu::kThumbnails, "DIR", {1000, 1004}, {"添加选定图片到列表中(&A)", "查看(&V)"}},
      {menu::kSelectedList, "Sel", {1002}, {"从列表中移除(&R)"}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QMenu> menu(BuildPopupMenu(c.menu, 0, nullptr));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QString::fromUtf8(c.title));
    EXPECT_EQ(Ids(*menu), c.ids);
    QStringList texts;
    for (const QAction* action : menu->actions()) texts << action->text();
    EXPECT_EQ(texts, c.texts);
    // These menus have a single layout, so mode 1 is already out of range for them.
    EXPECT_EQ(BuildPopupMenu(c.menu, 1, nullptr), nullptr);
  }
  EXPECT_EQ(FindMenu(142), nullptr);
}

TEST(Menus, ItemsAreCheckedAndGreyedByCommand) {
  std::unique_ptr<QMenu> menu(BuildPopupMenu(menu::kViewer, 1, nullptr));
  CheckMenuItem(*menu, viewer_dlg::kActualSize, false);
  CheckMenuItem(*menu, viewer_dlg::kFitToScreen, true);
  CheckMenuItem(*menu, viewer_dlg::kSlideShow, true);
  EnableMenuItem(*menu, viewer_dlg::kNext, false);
  // This item starts out checked, so clearing it shows that the call works in both directions.
  EXPECT_FALSE(FindMenuAction(*menu, viewer_dlg::kActualSize)->isChecked());
  EXPECT_TRUE(FindMenuAction(*menu, viewer_dlg::kFitToScreen)->isChecked());
  // Two items are checked at once here: checking one must not clear the other.
  EXPECT_TRUE(FindMenuAction(*menu, viewer_dlg::kSlideShow)->isChecked());
  EXPECT_FALSE(FindMenuAction(*menu, viewer_dlg::kNext)->isEnabled());
  EXPECT_TRUE(FindMenuAction(*menu, viewer_dlg::kPrevious)->isEnabled());
  EXPECT_EQ(FindMenuAction(*menu, viewer_dlg::kRemoveFromList), nullptr);  // not in this popup
  CheckMenuItem(*menu, viewer_dlg::kRemoveFromList, true);                 // and harmless
}
