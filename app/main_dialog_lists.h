#pragma once

#include <string>

#include "main_window_lists.h"

class FolderThumbnails;
class SelectedImages;

// The main dialog's lists as the viewer changes them: the thumbnails of the
// folder shown and the selected images list. UI thread only.
class MainDialogLists final : public MainWindowLists {
 public:
  MainDialogLists(FolderThumbnails& folder, SelectedImages& selected)
      : m_folder(folder), m_selected(selected) {}

  void AddToSelected(const std::string& path) override;
  void RemoveFromSelected(const std::string& path) override;
  void LeftFolder(const std::string& path) override;
  void BackInFolder(const std::string& path) override;

 private:
  // True when the path names a file of the folder shown.
  bool InFolderShown(const std::string& path) const;

  FolderThumbnails& m_folder;
  SelectedImages& m_selected;
};
