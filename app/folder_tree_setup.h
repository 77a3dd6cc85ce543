#pragma once

#include <QDir>
#include <QString>

class CShellTreeCtrl;

// Fills the folder tree and opens the drives: the desktop root expanded, each
// of its children expanded in turn until one holds volumes (which stays
// open), the ones tried before it collapsed again. No item is selected.
void SetUpFolderTree(CShellTreeCtrl& tree, const QString& homePath = QDir::homePath());
