#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conversion_options.h"

class CImageViewerDialog;
class MainWindowLists;
class SettingsStore;

// Which list the viewer shows; also the popup of menu 151 it uses and which
// other lists a removal updates.
enum class ViewerMode : int { SelectedList = 0, FolderList = 1, ResultList = 2 };

// What an opener hands to the viewer.
struct ViewerRequest {
  std::vector<std::string>* paths = nullptr;
  ViewerMode mode = ViewerMode::FolderList;
  int startIndex = 0;
  bool preview = false;
  ConversionOptions options;  // read in preview only
  bool withoutMainWindow = false;
  // The main window's lists that removals and additions change too; the
  // opener's, alive while the viewer runs.
  MainWindowLists* lists = nullptr;

  // The images of a folder, from one of them.
  static ViewerRequest Folder(std::vector<std::string>& paths, int startIndex);
  // The selected images with the options applied, from one of them; the
  // preview is on when resizing, rotation or the watermark is.
  static ViewerRequest Selected(std::vector<std::string>& paths, int startIndex,
                                const ConversionOptions& options);
  // The files a run wrote: the run's own list, which may still grow.
  static ViewerRequest Results(std::vector<std::string>& results);
};

// Runs a viewer modally on the request; replaceable in the openers, for tests.
using ViewerRunner = std::function<void(SettingsStore& store, const ViewerRequest& request)>;
void RunImageViewer(SettingsStore& store, const ViewerRequest& request);
// The viewer RunImageViewer runs, made ready but not shown (tests).
std::unique_ptr<CImageViewerDialog> MakeImageViewer(SettingsStore& store,
                                                    const ViewerRequest& request);
