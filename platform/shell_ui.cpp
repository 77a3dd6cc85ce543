/*
 * Words the two yes/no questions about removing a file, showing its name without the folder, and
 * describes a file's type from Qt's MIME database; nothing here changes the file.
 */
#include "shell_ui.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include "message_box.h"

namespace ui {

bool AskMoveToTrash(QWidget* parent, const QString& path) {
  const QString name = QFileInfo(path).fileName();
  return AskYesNo(parent, QStringLiteral("确实要把“%1”移到回收站吗?").arg(name));
}

bool AskDeleteForGood(QWidget* parent, const QString& path) {
  const QString name = QFileInfo(path).fileName();
  return AskYesNo(parent, QStringLiteral("无法把“%1”移到回收站。要永久删除它吗?").arg(name));
}

QString FileTypeName(const QString& path) {
  return QMimeDatabase().mimeTypeForFile(path).comment();
}

}  // namespace ui
