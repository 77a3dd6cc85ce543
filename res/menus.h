#pragma once

#include <span>

class QAction;
class QMenu;
class QWidget;

namespace res {

// One item of a popup menu; id 0 marks a separator.
struct MenuItem {
  int id;
  const char* text;  // UTF-8, "&" before the mnemonic
  bool checked;      // carries a check mark in the menu as loaded
};

struct MenuPopup {
  const char* title;
  std::span<const MenuItem> items;
};

struct MenuResource {
  int id;
  std::span<const MenuPopup> popups;
};

// The menu resource (res::menu), or null.
const MenuResource* FindMenu(int id);

// A new QMenu with the items of popup popupIndex of menu menuId, owned by
// parent; null when there is no such popup. Each action's data() and
// objectName are its command id; an item with a check mark is checkable.
QMenu* BuildPopupMenu(int menuId, int popupIndex, QWidget* parent);

// The action of a command in a built menu, or null.
QAction* FindMenuAction(const QMenu& menu, int commandId);
// Sets or clears an item's check mark (making it checkable).
void CheckMenuItem(QMenu& menu, int commandId, bool checked);
// Enables an item, or greys it.
void EnableMenuItem(QMenu& menu, int commandId, bool enabled);

}  // namespace res
