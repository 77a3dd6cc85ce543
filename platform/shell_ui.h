#pragma once

#include <QString>

class QWidget;

// What the desktop shell does for files, with its own questions.
namespace ui {

// Asks "确实要把“name”移到回收站吗?" (Yes/No) with the file's name; true for
// Yes. The move itself is fileops::MoveToTrash (trash.h).
bool AskMoveToTrash(QWidget* parent, const QString& path);

// Where the file's volume has no recycle bin: asks whether to delete the
// file for good instead (Yes/No); true for Yes.
bool AskDeleteForGood(QWidget* parent, const QString& path);

// The description of the file's type in the UI's language (the default
// QLocale), e.g. "PNG 图像"; judged by content and name.
QString FileTypeName(const QString& path);

}  // namespace ui
