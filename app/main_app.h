#pragma once

#include <QString>
#include <QStringList>

// The application: names the settings' place ("Dremmit" and the executable's
// base name), shows Chinese texts and fonts, and runs the main dialog
// modally; when it ends, the program ends. Files among the arguments open
// the viewer instead, without the main window (command_line_viewer.h).
// Needs the QApplication to exist.
class CMainApp {
 public:
  // Runs the program on its arguments (those after the program's name):
  // files open the viewer, folders the main window on the first of them
  // (FolderToShow). Returns the program's exit code once the main dialog (or
  // the viewer) has ended and every stopped conversion has finished its last
  // file.
  int InitInstance(const QStringList& arguments = {});
};

// `quorvane FOLDER`: when every argument is a folder, the main window starts
// with the first of them chosen in the tree and its thumbnails loading.
// Empty for no arguments, or when any argument is not a folder.
QString FolderToShow(const QStringList& arguments);
