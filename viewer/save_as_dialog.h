#pragma once

#include <optional>
#include <string>

#include <QString>

class QWidget;

// The one filter the viewer's Save As dialog offers for a file, chosen by
// the lower-cased extension of its whole path (the text after the last ".",
// so a "." in a folder's name counts when the file name has none).
struct SaveAsFilter {
  const char* description;  // as the list shows it, ending in a space
  const char* pattern;
};
SaveAsFilter SaveAsFilterFor(const std::string& path);

// The filter as the toolkit's file dialog takes it: the description with
// the pattern in parentheses after it.
QString NameFilterText(const SaveAsFilter& filter);

// The Save As dialog for copying or moving the file at path: it opens in the
// file's folder with the file's name filled in and the file's filter, asks
// before an existing file is replaced and adds no extension to the name
// typed. The chosen path, or nothing when the user cancelled.
std::optional<std::string> ChooseSaveAsTarget(QWidget* parent, const std::string& path);
