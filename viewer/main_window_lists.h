#pragma once

#include <string>

// The lists of the main window that the viewer's commands change besides
// its own list, all named by the file's full path. The main window
// implements it; the viewer opened by itself has none. UI thread only.
class MainWindowLists {
 public:
  virtual ~MainWindowLists() = default;

  // Adds the file of the folder shown to the selected images list, as Add
  // (command 1000) does with that thumbnail alone selected.
  virtual void AddToSelected(const std::string& path) = 0;
  // Removes the file's row from the selected images list, as Remove
  // (command 1002) does with that row alone selected.
  virtual void RemoveFromSelected(const std::string& path) = 0;
  // The file has left its folder: its thumbnail and name leave the folder
  // shown.
  virtual void LeftFolder(const std::string& path) = 0;
  // The file is back in its folder: its thumbnail and name come back at
  // their place.
  virtual void BackInFolder(const std::string& path) = 0;
};
