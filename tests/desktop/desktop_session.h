#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "temp_dir.h"

// A desktop of its own for a test: a virtual X server on a free display
// with a window manager, and a home, configuration and cache folder for the
// program. Available() is false (and the test should skip) when the tools
// are not installed or the server does not start.
class DesktopSession {
 public:
  DesktopSession();
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  bool Available() const { return m_bAvailable; }
  const QString& WhyUnavailable() const { return m_strWhy; }
  // The program's environment: the display, the folders, the X platform.
  QProcessEnvironment Environment() const;
  QString ConfigFile() const;  // the program's settings file

  // Runs xdotool with the arguments on the display; its output, trimmed.
  QString XDoTool(const QStringList& arguments, int* exitCode = nullptr) const;
  // The id of the first visible window whose name matches the pattern,
  // waited for up to timeoutMs; empty when none appeared.
  QString WaitForWindow(const QString& namePattern, int timeoutMs = 10000) const;

 private:
  TempDir m_folders;
  QString m_strDisplay;
  QProcess m_server;
  QProcess m_windowManager;
  bool m_bAvailable = false;
  QString m_strWhy;
};
