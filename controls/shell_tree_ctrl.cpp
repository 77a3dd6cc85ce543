/*
 * Fills the tree on demand and keeps it in step with the disk. Expanding an item runs
 * ListChildren, which adds a child per subfolder, marks the item with kListedRole and enters its
 * path in m_listed and m_watch. A change reported by the watch is looked up in m_listed and handed
 * to Relist, which drops vanished children and inserts new ones. SelectPath takes the same route
 * from code, one level at a time. m_listed holds plain item pointers, so a listed item must pass
 * through Forget before it is deleted.
 */
#include "shell_tree_ctrl.h"

#include <algorithm>

#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QStorageInfo>
#include <QToolTip>

namespace {

constexpr int kListedRole = Qt::UserRole + 2;       // subfolders have been listed
constexpr int kShownHiddenRole = Qt::UserRole + 3;  // a hidden folder, shown when chosen

QString VolumeText(const QStorageInfo& volume) {
  QString root = QDir::toNativeSeparators(volume.rootPath());
#ifdef Q_OS_WIN
  // "C:\" loses its backslash here, so a volume without a name reads "本地磁盘 (C:)".
  QString drive = root;
  while (drive.endsWith(QLatin1Char('\\'))) drive.chop(1);
  const QString name = volume.name().isEmpty() ? QStringLiteral("本地磁盘") : volume.name();
  return QStringLiteral("%1 (%2)").arg(name, drive);
#else
  return root;
#endif
}

QString FolderText(const QString& path) {
  // A root such as "/" has no file name, so its whole path is shown.
  const QString name = QFileInfo(path).fileName();
  return name.isEmpty() ? QDir::toNativeSeparators(path) : name;
}

QStringList Subfolders(const QString& path) {
  return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                              QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
}

bool IsReadableFolder(const QString& path) {
  const QFileInfo info(path);
  // Reading the names in a folder needs the read permission, reaching what they name the execute
  // permission.
  return info.isReadable() && info.isExecutable();
}

// The path as the tree's items spell it: absolute, cleaned, "/" separated.
QString TreePath(const QString& path) {
  return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

bool IsWithin(const QString& folder, const QString& path) {
  if (path == folder) return true;
  // The added slash keeps "/data/ab" from counting as inside "/data/a". The root "/" already ends
  // in one and must not become "//".
  const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  return path.startsWith(prefix);
}

}  // namespace

CShellTreeCtrl::CShellTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The column is as wide as the widest name shown; the tree scrolls
  // sideways instead of cutting names.
  header()->setStretchLastSection(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Hooked to the signal, so an item is listed whether the user or expandItem opens it.
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    ListChildren(item);
    FitColumn();
  });
  connect(this, &QTreeWidget::itemCollapsed, this, &CShellTreeCtrl::FitColumn);
  connect(&m_watch, &FolderWatch::foldersChanged, this, [this](const QStringList& folders) {
    // Each folder is looked up only when its turn comes: relisting one may make Forget drop
    // another, whose lookup then gives null and is skipped.
    for (const QString& folder : folders)
      if (QTreeWidgetItem* item = m_listed.value(folder)) Relist(item);
  });
}

QTreeWidgetItem* CShellTreeCtrl::AddItem(QTreeWidgetItem* parent, const QString& text,
                                         ItemKind kind, const QString& path, int index) {
  auto* item = new QTreeWidgetItem(QStringList{text});
  if (index < 0 || index > parent->childCount()) index = parent->childCount();
  parent->insertChild(index, item);
  item->setData(0, kPathRole, path);
  item->setData(0, kItemKindRole, static_cast<int>(kind));
  if (kind == ItemKind::Volume)
    item->setIcon(0, m_icons.icon(QFileIconProvider::Drive));
  else if (kind == ItemKind::Computer)
    item->setIcon(0, m_icons.icon(QFileIconProvider::Computer));
  else
    item->setIcon(0, m_icons.icon(QFileInfo(path)));
  if (kind != ItemKind::Computer && !IsReadableFolder(path)) {
    // Nothing to show inside; greyed so it does not look empty.
    item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    // Marked as listed but not entered in m_listed, so Refresh does not visit it.
    item->setData(0, kListedRole, true);
    return item;
  }
  // Until listed, every node might have subfolders.
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

void CShellTreeCtrl::AddRootFolderContent(const QString& homePath) {
  auto* desktop = new QTreeWidgetItem(QStringList{QStringLiteral("桌面")});
  desktop->setData(0, kItemKindRole, static_cast<int>(ItemKind::Desktop));
  // This node has no path, and a QDir with an empty path means the working directory. The mark
  // keeps ListChildren from listing that here; the computer node is marked for the same reason.
  desktop->setData(0, kListedRole, true);
  desktop->setIcon(0, m_icons.icon(QFileIconProvider::Desktop));
  addTopLevelItem(desktop);

  AddItem(desktop, FolderText(homePath), ItemKind::Folder, TreePath(homePath));

  QTreeWidgetItem* computer =
      AddItem(desktop, QStringLiteral("计算机"), ItemKind::Computer, QString());
  computer->setData(0, kListedRole, true);
  QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
  std::sort(volumes.begin(), volumes.end(), [](const QStorageInfo& a, const QStorageInfo& b) {
    return a.rootPath() < b.rootPath();
  });
  for (const QStorageInfo& volume : volumes)
    if (volume.isValid() && volume.isReady())
      AddItem(computer, VolumeText(volume), ItemKind::Volume, volume.rootPath());
}

QString CShellTreeCtrl::GetSelectedPath() const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) return QString();
  const ItemKind kind = KindOf(selected.front());
  if (kind != ItemKind::Folder && kind != ItemKind::Volume) return QString();
  return QDir::toNativeSeparators(selected.front()->data(0, kPathRole).toString());
}

void CShellTreeCtrl::Expand(QTreeWidgetItem* item) {
  if (!item) return;
  ListChildren(item);
  expandItem(item);
}

CShellTreeCtrl::ItemKind CShellTreeCtrl::KindOf(const QTreeWidgetItem* item) {
  return static_cast<ItemKind>(item->data(0, kItemKindRole).toInt());
}

void CShellTreeCtrl::ListChildren(QTreeWidgetItem* item) {
  const QString path = item->data(0, kPathRole).toString();
  // An empty path belongs to the desktop or computer node, whose children are set by
  // AddRootFolderContent. Relisting such a node would compare them with the working directory's
  // subfolders and delete them.
  if (item->data(0, kListedRole).toBool()) {
    // Listed before and watched since; a folder that lost its watch (it
    // was removed and made again) is looked at anew.
    if (!path.isEmpty() && !m_watch.IsWatched(path)) Relist(item);
    return;
  }
  item->setData(0, kListedRole, true);
  const QDir folder(path);
  for (const QString& name : Subfolders(path))
    AddItem(item, name, ItemKind::Folder, folder.filePath(name));
  // Subfolders are known from here on, so the expand arrow goes when there are none.
  item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  m_listed.insert(path, item);
  m_watch.Watch(path);
}

void CShellTreeCtrl::Relist(QTreeWidgetItem* item) {
  const QString path = item->data(0, kPathRole).toString();
  const QStringList names = Subfolders(path);
  // Children whose folder is gone go, with everything listed below them (a
  // hidden folder shown on the way to a chosen one stays while it exists).
  QHash<QString, QTreeWidgetItem*> kept;
  // Runs backwards, so taking a child out does not shift the indices still to be visited.
  for (int i = item->childCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* child = item->child(i);
    if (names.contains(child->text(0)) ||
        (child->data(0, kShownHiddenRole).toBool() &&
         QFileInfo(child->data(0, kPathRole).toString()).isDir())) {
      kept.insert(child->text(0), child);
      continue;
    }
    // Has to come before the delete, because it reads the paths of the whole subtree; otherwise
    // m_listed would keep pointers to deleted items.
    Forget(child);
    delete item->takeChild(i);
  }
  // New folders take their places in name order.
  const QDir folder(path);
  // place is the index where the next new folder goes. With children a and c and the names a, b,
  // c: a sets it to 1, b is inserted at 1 and moves it to 2, and c, now at index 2, sets it to 3.
  int place = 0;
  for (const QString& name : names) {
    if (QTreeWidgetItem* child = kept.value(name)) {
      place = item->indexOfChild(child) + 1;
      continue;
    }
    AddItem(item, name, ItemKind::Folder, folder.filePath(name), place++);
  }
  // ListChildren also comes here for a folder that lost its watch, so the watch is asked for
  // again.
  m_watch.Watch(path);
  FitColumn();
}

// In a view 250 pixels wide, names needing 180 get a column of 250, while names needing 400 get
// 400 and the view scrolls. Run after each change of the visible items or of the width.
void CShellTreeCtrl::FitColumn() {
  resizeColumnToContents(0);
  // Never narrower than the tree, so selections span it.
  setColumnWidth(0, std::max(columnWidth(0), viewport()->width()));
}

void CShellTreeCtrl::Forget(QTreeWidgetItem* item) {
  for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
  const QString path = item->data(0, kPathRole).toString();
  // One folder can be in the tree twice, below the home folder and below its volume, and m_listed
  // keeps the item listed last. Only the item holding the entry may remove it and end the watch.
  if (m_listed.value(path) == item) {
    m_listed.remove(path);
    m_watch.Unwatch(path);
  }
}

void CShellTreeCtrl::Refresh() {
  // A copy, since Relist can remove entries from m_listed while the loop runs. An item may also
  // have been deleted by an earlier round, so its pointer is looked for among the current entries
  // before it is used.
  const QList<QTreeWidgetItem*> listed = m_listed.values();
  for (QTreeWidgetItem* item : listed)
    if (m_listed.values().contains(item)) Relist(item);
}

QTreeWidgetItem* CShellTreeCtrl::ChildForPath(QTreeWidgetItem* item, const QString& path) {
  // Makes sure there are children to search, even if the item was never expanded. Stored paths go
  // through TreePath so that both sides of the comparison are spelled alike.
  ListChildren(item);
  for (int i = 0; i < item->childCount(); ++i)
    if (TreePath(item->child(i)->data(0, kPathRole).toString()) == path) return item->child(i);
  return nullptr;
}

bool CShellTreeCtrl::SelectPath(const QString& folder) {
  // An empty tree has no desktop node to start from, so AddRootFolderContent has to run first.
  if (!QFileInfo(folder).isDir() || topLevelItemCount() == 0) return false;
  const QString target = TreePath(folder);
  // The deepest starting point that holds the folder: the home folder, or
  // the volume with the longest root.
  QTreeWidgetItem* desktop = topLevelItem(0);
  QTreeWidgetItem* start = nullptr;
  int startLength = -1;
  for (int i = 0; i < desktop->childCount(); ++i) {
    QTreeWidgetItem* child = desktop->child(i);
    const bool computer = KindOf(child) == ItemKind::Computer;
    // The computer node stands for its volumes, which are tried one by one; any other child is
    // itself the single candidate.
    const int count = computer ? child->childCount() : 1;
    for (int j = 0; j < count; ++j) {
      QTreeWidgetItem* candidate = computer ? child->child(j) : child;
      const QString root = TreePath(candidate->data(0, kPathRole).toString());
      // For "/media/usb/pics" both "/" (length 1) and "/media/usb" (length 10) match, and the
      // longer one wins. On a tie the earlier candidate stays, so the home folder goes before a
      // volume with the same root.
      if (IsWithin(root, target) && root.size() > startLength) {
        start = candidate;
        startLength = static_cast<int>(root.size());
      }
    }
  }
  if (!start) return false;
  QTreeWidgetItem* item = start;
  QString reached = TreePath(item->data(0, kPathRole).toString());
  // From "/media/usb" to "/media/usb/a/b" the rest "/a/b" splits into a and b, and reached grows
  // to "/media/usb/a", then "/media/usb/a/b". When the target is the starting point itself, the
  // loop does not run.
  for (const QString& name :
       target.mid(reached.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    expandItem(item);
    reached =
        reached.endsWith(QLatin1Char('/')) ? reached + name : reached + QLatin1Char('/') + name;
    QTreeWidgetItem* next = ChildForPath(item, reached);
    // A hidden folder is not listed; on the way to the chosen one it is shown.
    if (!next) {
      next = AddItem(item, name, ItemKind::Folder, reached);
      // Without this mark the next Relist would delete the item, because Subfolders leaves hidden
      // folders out.
      next->setData(0, kShownHiddenRole, true);
    }
    item = next;
  }
  // The walk opened items only from the starting point down; this opens the nodes above it too.
  // The chosen folder itself is not expanded.
  for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) expandItem(up);
  setCurrentItem(item);
  scrollToItem(item);
  return true;
}

void CShellTreeCtrl::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  // The viewport's width is the column's lower limit, so the column is fitted again whenever that
  // width changes.
  FitColumn();
}

void CShellTreeCtrl::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5) {
    Refresh();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

bool CShellTreeCtrl::IsCut(const QModelIndex& index) const {
  const QRect cell = visualRect(index);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // The width the whole name and icon would take, whatever the column gives them. With the cell's
  // left edge at 40, 200 needed and a viewport of 220, the name ends at 240 and counts as cut.
  const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
  // Elided in its column, or running past either edge of the view.
  return cell.width() < needed || cell.left() < 0 || cell.left() + needed > viewport()->width();
}

bool CShellTreeCtrl::viewportEvent(QEvent* event) {
  // Tool tips are handled here entirely and do not reach the base class. Over a name that fits, or
  // over no item, a tip still showing is hidden.
  if (event->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  if (index.isValid() && IsCut(index))
    QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), visualRect(index));
  else
    QToolTip::hideText();
  return true;
}
