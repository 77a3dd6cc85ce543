#pragma once

#include <string>

#include <QByteArray>
#include <QtGlobal>

// Points the desktop's data folder, and with it the freedesktop trash
// (<folder>/Trash), at a folder for the life of the object, so that tests
// never touch the user's own trash. Qt Core test suites only.
class ScopedDataHome {
 public:
  explicit ScopedDataHome(const std::string& path)
      : m_had(qEnvironmentVariableIsSet("XDG_DATA_HOME")), m_old(qgetenv("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(path));
  }
  ~ScopedDataHome() {
    if (m_had)
      qputenv("XDG_DATA_HOME", m_old);
    else
      qunsetenv("XDG_DATA_HOME");
  }
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

 private:
  bool m_had;
  QByteArray m_old;
};
