#pragma once

#include <QString>

class QWidget;

// What the desktop shell does for files, with its own questions.
namespace ui {

// Asks "确实要把“name”移到回收站吗?" (Yes/No) with the file's name and, on Yes,
// moves the file to the recycle bin (freedesktop trash). False when the user
// said No or the move failed; the file is then where it was.
bool MoveToTrashAsking(QWidget* parent, const QString& path);

// The description of the file's type in the UI's language (the default
// QLocale), e.g. "PNG 图像"; judged by content and name.
QString FileTypeName(const QString& path);

}  // namespace ui
