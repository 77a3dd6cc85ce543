#include "shell_ui.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include "message_box.h"

namespace ui {

bool MoveToTrashAsking(QWidget* parent, const QString& path) {
  const QString name = QFileInfo(path).fileName();
  if (!AskYesNo(parent, QStringLiteral("确实要把“%1”移到回收站吗?").arg(name))) return false;
  return QFile::moveToTrash(path);
}

QString FileTypeName(const QString& path) {
  return QMimeDatabase().mimeTypeForFile(path).comment();
}

}  // namespace ui
