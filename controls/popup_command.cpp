/*
 * Runs a resource menu and turns the chosen action's data into a command number, 0 for none.
 */
#include "popup_command.h"

#include <memory>

#include <QAction>
#include <QMenu>

#include "menus.h"

int TrackPopupCommand(int menuId, QWidget* parent, const QPoint& globalPos) {
  const std::unique_ptr<QMenu> menu(res::BuildPopupMenu(menuId, 0, parent));
  if (!menu) return 0;
  const QAction* chosen = menu->exec(globalPos);
  return chosen ? chosen->data().toInt() : 0;
}
