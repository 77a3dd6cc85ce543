/*
 * Keeps the list of destination folders in a combo box and carries it to and from the settings
 * store. Loading and browsing both insert through InsertItemAt and select through
 * SelectItemBeginningWith, so they share its prefix matching.
 */
#include "destination_history.h"

#include <algorithm>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

#include "build_job.h"

#include "folder_dialog.h"
#include "settings_table.h"

namespace {

// Inserts at index, which may be at most the end of the list (a combo box
// refuses a place beyond it). True when inserted.
bool InsertItemAt(QComboBox& combo, int index, const QString& text) {
  if (index > combo.count()) return false;
  combo.insertItem(index, text);
  return true;
}

}  // namespace

int SelectItemBeginningWith(QComboBox& combo, const QString& text, int start) {
  const int count = combo.count();
  for (int step = 1; step <= count; ++step) {
    // Adding count before the second remainder keeps the index from being negative. With 5 items
    // and start 0 the order is 1, 2, 3, 4, 0, so the start item itself comes last.
    const int index = ((start + step) % count + count) % count;
    if (combo.itemText(index).startsWith(text, Qt::CaseInsensitive)) {
      combo.setCurrentIndex(index);
      return index;
    }
  }
  return -1;
}

void LoadDestinationHistory(QComboBox& combo, const SettingsStore& store) {
  for (int i = 1; i <= settings::kOutputDirCount; ++i) {
    const QString text = settings::Read(store, settings::OutputDir(i));
    // Setting i belongs at index i - 1. If the second of three values is empty, the third asks for
    // index 2 while the list holds one item, and is refused.
    if (!text.isEmpty()) InsertItemAt(combo, i - 1, text);
  }
  combo.setCurrentIndex(-1);  // a list box of items, nothing chosen yet
  SelectItemBeginningWith(combo, settings::Read(store, settings::kOutDir), 0);
}

QString BrowseStartFolder(const QComboBox& combo) {
  QString destination = combo.currentText();
  if (destination != QString::fromUtf8(kSourceFolderItem) && QFileInfo(destination).isDir())
    return destination;
  return QDir::homePath();
}

void BrowseDestination(QComboBox& combo, QWidget* parent) {
  CFolderDialog dialog(
      QStringLiteral("选择目标文件夹"), BrowseStartFolder(combo), parent,
      CFolderDialog::kReturnOnlyFileSystemFolders | CFolderDialog::kNewDialogStyle);
  if (dialog.DoModal() != CFolderDialog::IDOK) return;
  const QString path = dialog.GetFolderPath();
  const int found = SelectItemBeginningWith(combo, path, 0);
  // The search also accepts a longer or differently cased item, such as "/pics/old" for "/pics",
  // so the text is compared in full. A new item goes to index 1, where a search from 0 looks
  // first.
  if (found < 0 || combo.currentText() != path) {
    if (InsertItemAt(combo, 1, path)) SelectItemBeginningWith(combo, path, 0);
  }
}

void SaveDestinationHistory(const QComboBox& combo, SettingsStore& store) {
  const int count = std::min(settings::kOutputDirCount, combo.count());
  for (int i = 1; i <= count; ++i)
    settings::Write(store, settings::OutputDir(i), combo.itemText(i - 1));
}
