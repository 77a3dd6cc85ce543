#pragma once

#include <QDir>
#include <QFileIconProvider>
#include <QHash>
#include <QString>
#include <QTreeWidget>

#include "folder_watch.h"

// The folder tree: a root "桌面" (desktop) whose children are the home folder
// and "计算机" (computer), which holds the mounted volumes. Only folders are
// shown (hidden ones left out), with the platform's icons; an item's
// subfolders are listed when it is first expanded, at once, so they can be
// walked right after Expand. A folder that cannot be read is shown greyed,
// without subfolders.
//
// The tree follows the file system: every listed folder is watched, so
// folders created, renamed or removed in it appear or go within a moment;
// F5 lists every listed folder again. Names too long for the tree's width
// scroll it sideways, and the pointer over a name cut at the edge shows it
// whole.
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

  // Expands the tree down to an existing folder, from the home folder when
  // it lies inside it, else from the volume it is on, and selects it
  // (hidden folders on the way are added). False when the path is no folder.
  bool SelectPath(const QString& folder);

  // Lists every listed folder again (what F5 does).
  void Refresh();

  static ItemKind KindOf(const QTreeWidgetItem* item);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& text, ItemKind kind,
                           const QString& path, int index = -1);
  void ListChildren(QTreeWidgetItem* item);
  // Brings the item's children in line with its folder's subfolders,
  // keeping the children that are still there as they are.
  void Relist(QTreeWidgetItem* item);
  void Forget(QTreeWidgetItem* item);
  void FitColumn();
  QTreeWidgetItem* ChildForPath(QTreeWidgetItem* item, const QString& path);
  bool IsCut(const QModelIndex& index) const;

  QFileIconProvider m_icons;
  FolderWatch m_watch;
  QHash<QString, QTreeWidgetItem*> m_listed;  // listed folders by path
};
