#include "shell_tree_ctrl.h"

#include <algorithm>

#include <QFileInfo>
#include <QStorageInfo>

namespace {

constexpr int kListedRole = Qt::UserRole + 2;  // subfolders have been listed

QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& text,
                         CShellTreeCtrl::ItemKind kind, const QString& path) {
  auto* item = new QTreeWidgetItem(parent, QStringList{text});
  item->setData(0, CShellTreeCtrl::kPathRole, path);
  item->setData(0, CShellTreeCtrl::kItemKindRole, static_cast<int>(kind));
  // Until listed, every node might have subfolders.
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

QString VolumeText(const QStorageInfo& volume) {
  QString root = QDir::toNativeSeparators(volume.rootPath());
#ifdef Q_OS_WIN
  QString drive = root;
  while (drive.endsWith(QLatin1Char('\\'))) drive.chop(1);
  const QString name = volume.name().isEmpty() ? QStringLiteral("本地磁盘") : volume.name();
  return QStringLiteral("%1 (%2)").arg(name, drive);
#else
  return root;
#endif
}

QString FolderText(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  return name.isEmpty() ? QDir::toNativeSeparators(path) : name;
}

}  // namespace

CShellTreeCtrl::CShellTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QTreeWidget::itemExpanded, this, &CShellTreeCtrl::ListChildren);
}

void CShellTreeCtrl::AddRootFolderContent(const QString& homePath) {
  auto* desktop = new QTreeWidgetItem(QStringList{QStringLiteral("桌面")});
  desktop->setData(0, kItemKindRole, static_cast<int>(ItemKind::Desktop));
  desktop->setData(0, kListedRole, true);
  addTopLevelItem(desktop);

  AddItem(desktop, FolderText(homePath), ItemKind::Folder, homePath);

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
  if (item->data(0, kListedRole).toBool()) return;
  item->setData(0, kListedRole, true);
  const QDir folder(item->data(0, kPathRole).toString());
  const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                             QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  for (const QString& name : names) AddItem(item, name, ItemKind::Folder, folder.filePath(name));
  item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}
