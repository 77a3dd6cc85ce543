/*
 * Builds the popup for the viewer's mode and then adapts it to the facts, finding items by their
 * command ids. The facts are only read, so a menu shows the state at the moment it was built and
 * does not follow later changes. The caller gets null when no popup could be built.
 */
#include "viewer_menu.h"

#include <QAction>
#include <QMenu>

#include "menus.h"
#include "resource_ids.h"

namespace ids = res::viewer_dlg;

namespace {

// A check mark where one is set, none (not even an empty box) elsewhere, as
// the window system's menus show it.
void SetCheckMark(QMenu& menu, int commandId, bool checked) {
  if (QAction* action = res::FindMenuAction(menu, commandId)) {
    // Checkable has to be set first, since Qt ignores setChecked(true) on an action that is not
    // checkable.
    action->setCheckable(checked);
    action->setChecked(checked);
  }
}

// Removes an item together with the separator that follows it.
void RemoveItem(QMenu& menu, int commandId) {
  QAction* action = res::FindMenuAction(menu, commandId);
  if (!action) return;
  // This list is a copy, so its positions stay valid while the menu shrinks. Removing an action
  // does not free it, hence the deletes.
  const QList<QAction*> actions = menu.actions();
  const qsizetype at = actions.indexOf(action);
  if (at + 1 < actions.size() && actions[at + 1]->isSeparator()) {
    menu.removeAction(actions[at + 1]);
    delete actions[at + 1];
  }
  menu.removeAction(action);
  delete action;
}

}  // namespace

QMenu* BuildViewerMenu(const ViewerMenuFacts& facts, QWidget* parent) {
  QMenu* menu = res::BuildPopupMenu(res::menu::kViewer, facts.mode, parent);
  if (!menu) return nullptr;
  if (facts.withoutMainWindow) RemoveItem(*menu, ids::kAddToList);

  // An empty list greys both items: with index 0 and count 0, neither 0 < -1 nor 0 > 0 holds.
  res::EnableMenuItem(*menu, ids::kNext, facts.index < facts.count - 1);
  res::EnableMenuItem(*menu, ids::kPrevious, facts.index > 0);

  const bool actualChecked = facts.animation || (!facts.zoomed && facts.fullSize);
  const bool fitChecked = !facts.animation && !facts.zoomed && !facts.fullSize;
  SetCheckMark(*menu, ids::kActualSize, actualChecked);
  SetCheckMark(*menu, ids::kFitToScreen, fitChecked);
  if (facts.animation) {
    for (const int id : {ids::kActualSize, ids::kFitToScreen, ids::kZoomIn, ids::kZoomOut})
      res::EnableMenuItem(*menu, id, false);
  }
  if (facts.openError && facts.mode > 0) {
    for (const int id : {ids::kCopyTo, ids::kMoveTo, ids::kDelete})
      res::EnableMenuItem(*menu, id, false);
  }
  SetCheckMark(*menu, ids::kSlideShow, facts.slideShow);
  return menu;
}
