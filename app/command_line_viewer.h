#pragma once

#include <string>
#include <vector>

#include <QStringList>

#include "viewer_request.h"

class SettingsStore;

// `quorvane FILE...` (also a file dropped on the program's icon, or "Open
// with"): the viewer opens at once, without the main window. With one file
// it shows every image of that file's folder in name order, as the thumbnail
// view lists them, starting at that file; with several, exactly those.

// True when the arguments are for the viewer: any that is not a folder.
bool ArgumentsOpenViewer(const QStringList& arguments);

struct CommandLineImages {
  std::vector<std::string> paths;  // full paths, in viewing order
  int startIndex = 0;
  QStringList problems;  // one line per argument that cannot be shown
};
CommandLineImages ImagesToView(const QStringList& arguments);

// Tells the problems in one message box, then runs the viewer on what can be
// shown; removals change only the viewer's own list. Returns the program's
// exit status: 0 once the viewer has closed, 1 when nothing could be shown.
int RunCommandLineViewer(SettingsStore& store, const QStringList& arguments,
                         const ViewerRunner& run = RunImageViewer);
