/*
 * Passes the viewer's changes on to the two lists, full paths to the selected images and bare file
 * names to the folder thumbnails.
 */
#include "main_dialog_lists.h"

#include "folder_thumbnails.h"
#include "paths.h"
#include "selected_images.h"

void MainDialogLists::AddToSelected(const std::string& path) { m_selected.AddThumbnailOf(path); }

void MainDialogLists::RemoveFromSelected(const std::string& path) { m_selected.RemoveRowOf(path); }

void MainDialogLists::LeftFolder(const std::string& path) {
  if (InFolderShown(path)) m_folder.RemoveImage(paths::FileName(path));
}

void MainDialogLists::BackInFolder(const std::string& path) {
  if (InFolderShown(path)) m_folder.InsertImage(paths::FileName(path));
}

bool MainDialogLists::InFolderShown(const std::string& path) const {
  // Exact text comparison: a path spelled differently from folder plus file name does not match.
  return !m_folder.CurrentFolder().empty() &&
         paths::Join(m_folder.CurrentFolder(), paths::FileName(path)) == path;
}
