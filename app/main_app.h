#pragma once

#include <QStringList>

// The application: names the settings' place ("Dremmit" and the executable's
// base name), shows Chinese texts and fonts, and runs the main dialog
// modally; when it ends, the program ends. Files among the arguments open
// the viewer instead, without the main window (command_line_viewer.h).
// Needs the QApplication to exist.
class CMainApp {
 public:
  // Returns the program's exit code once the main dialog (or the viewer) has
  // ended and every stopped conversion has finished its last file.
  int InitInstance(const QStringList& arguments = {});
};
