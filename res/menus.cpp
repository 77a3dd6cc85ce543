/*
 * Keeps the popup menus as constant tables and builds QMenus from them. BuildPopupMenu finds the
 * resource by id, picks one of its popups by index and adds an action per item, storing the
 * command id in the action's data. FindMenuAction searches by that data, and CheckMenuItem and
 * EnableMenuItem go through it, so they work on a built menu without the tables.
 */
#include "menus.h"

#include <array>

#include <QAction>
#include <QMenu>

#include "resource_ids.h"

namespace res {

namespace {

using namespace viewer_dlg;

// Id 0 marks a separator, so no command may use it. The null text is never read, as BuildPopupMenu
// moves on before reaching it.
constexpr MenuItem kSeparator{0, nullptr, false};

// The ids are those of the main dialog's buttons, so a menu entry and its button stand for the
// same command.
constexpr auto kThumbnailItems = std::to_array<MenuItem>({
    {main_dlg::kAdd, "添加选定图片到列表中(&A)", false},
    {main_dlg::kViewImages, "查看(&V)", false},
});
constexpr auto kThumbnailPopups = std::to_array<MenuPopup>({{"DIR", kThumbnailItems}});

constexpr auto kSelectedListItems = std::to_array<MenuItem>({
    {main_dlg::kRemove, "从列表中移除(&R)", false},
});
constexpr auto kSelectedListPopups = std::to_array<MenuPopup>({{"Sel", kSelectedListItems}});

// The viewer's popups, indexed by its mode: selected list, folder, results.
constexpr auto kViewerSelectedItems = std::to_array<MenuItem>({
    {kNext, "下一张图片", false},
    {kPrevious, "上一张图片", false},
    kSeparator,
    {kRemoveFromList, "从列表中删除", false},
    kSeparator,
    {kZoomIn, "放大", false},
    {kZoomOut, "缩小", false},
    kSeparator,
    {kActualSize, "实际大小", true},
    {kFitToScreen, "适合图像", false},
    kSeparator,
    {kSlideShow, "幻灯片", false},
    {kSlideShowDelay, "幻灯片延时", false},
    kSeparator,
    {kExit, "退出", false},
});

// Only this popup offers adding to the list; unlike the selected list's popup it also has the file
// commands and the background colour.
constexpr auto kViewerFolderItems = std::to_array<MenuItem>({
    {kNext, "下一张图片", false},
    {kPrevious, "上一张图片", false},
    kSeparator,
    {kAddToList, "添加到列表中", false},
    kSeparator,
    {kZoomIn, "放大", false},
    {kZoomOut, "缩小", false},
    kSeparator,
    {kActualSize, "实际大小", true},
    {kFitToScreen, "适合图像", false},
    kSeparator,
    {kSlideShow, "幻灯片", false},
    {kSlideShowDelay, "幻灯片延时", false},
    kSeparator,
    {kCopyTo, "复制到...", false},
    {kMoveTo, "移动到...", false},
    {kDelete, "删除", false},
    kSeparator,
    {kBackgroundColour, "背景颜色...", false},
    kSeparator,
    {kExit, "退出", false},
});

constexpr auto kViewerResultItems = std::to_array<MenuItem>({
    {kNext, "下一张图片", false},
    {kPrevious, "上一张图片", false},
    kSeparator,
    {kZoomIn, "放大", false},
    {kZoomOut, "缩小", false},
    kSeparator,
    {kActualSize, "实际大小", true},
    {kFitToScreen, "适合图像", false},
    kSeparator,
    {kSlideShow, "幻灯片", false},
    {kSlideShowDelay, "幻灯片延时", false},
    kSeparator,
    {kCopyTo, "复制到...", false},
    {kMoveTo, "移动到...", false},
    {kDelete, "删除", false},
    kSeparator,
    {kBackgroundColour, "背景颜色...", false},
    kSeparator,
    {kExit, "退出", false},
});

// The order is the viewer's mode number, so rows may not be swapped; the titles are alike and
// cannot tell them apart.
constexpr auto kViewerPopups = std::to_array<MenuPopup>({
    {"PREVIEW", kViewerSelectedItems},
    {"PREVIEW", kViewerFolderItems},
    {"PREVIEW", kViewerResultItems},
});

constexpr auto kMenus = std::to_array<MenuResource>({
    {menu::kThumbnails, kThumbnailPopups},
    {menu::kSelectedList, kSelectedListPopups},
    {menu::kViewer, kViewerPopups},
});

}  // namespace

const MenuResource* FindMenu(int id) {
  for (const MenuResource& menu : kMenus)
    if (menu.id == id) return &menu;
  return nullptr;
}

QMenu* BuildPopupMenu(int menuId, int popupIndex, QWidget* parent) {
  const MenuResource* resource = FindMenu(menuId);
  // The viewer menu accepts indexes 0 to 2, the other two only 0.
  if (!resource || popupIndex < 0 || static_cast<size_t>(popupIndex) >= resource->popups.size())
    return nullptr;
  const MenuPopup& popup = resource->popups[static_cast<size_t>(popupIndex)];
  // The parent owns the menu; with a null parent the caller has to delete it.
  auto* menu = new QMenu(QString::fromUtf8(popup.title), parent);
  for (const MenuItem& item : popup.items) {
    if (item.id == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromUtf8(item.text));
    action->setData(item.id);
    action->setObjectName(QString::number(item.id));
    // Must follow setData, because CheckMenuItem finds the action by its stored id.
    if (item.checked) CheckMenuItem(*menu, item.id, true);
  }
  return menu;
}

QAction* FindMenuAction(const QMenu& menu, int commandId) {
  // A separator's empty data converts to 0, so without the test a search for 0 would return one.
  for (QAction* action : menu.actions())
    if (!action->isSeparator() && action->data().toInt() == commandId) return action;
  return nullptr;
}

void CheckMenuItem(QMenu& menu, int commandId, bool checked) {
  if (QAction* action = FindMenuAction(menu, commandId)) {
    // The action stays checkable even when unchecked here, and Qt toggles a checkable action each
    // time it is triggered. An unknown command is ignored.
    action->setCheckable(true);
    action->setChecked(checked);
  }
}

void EnableMenuItem(QMenu& menu, int commandId, bool enabled) {
  if (QAction* action = FindMenuAction(menu, commandId)) action->setEnabled(enabled);
}

}  // namespace res
