/*
 * Fills the folder tree at start-up, then tries the root's children in order, using HoldsVolumes
 * on their direct children to decide where to stop.
 */
#include "folder_tree_setup.h"

#include "shell_tree_ctrl.h"

namespace {

bool HoldsVolumes(const QTreeWidgetItem& item) {
  for (int i = 0; i < item.childCount(); ++i) {
    const QTreeWidgetItem* child = item.child(i);
    if (child && CShellTreeCtrl::KindOf(child) == CShellTreeCtrl::ItemKind::Volume) return true;
  }
  return false;
}

}  // namespace

void SetUpFolderTree(CShellTreeCtrl& tree, const QString& homePath) {
  tree.AddRootFolderContent(homePath);
  QTreeWidgetItem* root = tree.topLevelItem(0);
  if (!root) return;
  tree.Expand(root);
  for (int i = 0; i < root->childCount(); ++i) {
    QTreeWidgetItem* child = root->child(i);
    if (!child) return;
    tree.Expand(child);
    // Returning ahead of the collapse keeps this child open; without a match the loop goes on to
    // the end.
    if (HoldsVolumes(*child)) return;
    tree.collapseItem(child);
  }
}
