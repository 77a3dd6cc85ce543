#pragma once

#include <QDir>
#include <QString>
#include <QTreeWidget>

// The folder tree: a root "桌面" (desktop) whose children are the home folder
// and "计算机" (computer), which holds the mounted volumes. Only folders are
// shown (hidden ones left out); an item's subfolders are listed when it is
// first expanded, at once, so they can be walked right after Expand.
//
// Volume items show their root path ("/", "/media/usb"); only where drives
// have letters does a volume's text carry one ("本地磁盘 (C:)"). Each item
// carries its ItemKind in kItemKindRole, so the node holding the drives is the
// one whose children are volumes, whatever their texts say.
class CShellTreeCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  enum class ItemKind { Desktop, Computer, Volume, Folder };
  static constexpr int kPathRole = Qt::UserRole;
  static constexpr int kItemKindRole = Qt::UserRole + 1;

  explicit CShellTreeCtrl(QWidget* parent = nullptr);

  // Fills the tree with the desktop root and its two children, all collapsed.
  void AddRootFolderContent(const QString& homePath = QDir::homePath());

  // The folder of the selected item; empty when nothing is selected and for
  // the desktop and computer nodes, which are no folders.
  QString GetSelectedPath() const;

  // Lists the item's subfolders (once) and expands it.
  void Expand(QTreeWidgetItem* item);

  static ItemKind KindOf(const QTreeWidgetItem* item);

 private:
  void ListChildren(QTreeWidgetItem* item);
};
