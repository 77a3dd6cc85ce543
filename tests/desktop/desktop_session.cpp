/*
 * Builds a private X desktop for a test and takes it down again. The constructor looks for the
 * tools, starts the server on a free display, waits until it answers and then starts the window
 * manager. If one of these steps fails it records the reason and returns early, so m_bAvailable is
 * set only at the very end. XDoTool() serves both as the probe for the server and as the tests'
 * way to work with windows.
 */
#include "desktop_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace {

bool Installed(const QString& program) {
  return !QStandardPaths::findExecutable(program).isEmpty();
}

}  // namespace

DesktopSession::DesktopSession() {
  for (const char* tool : {"Xvfb", "openbox", "xdotool"}) {
    if (!Installed(QString::fromLatin1(tool))) {
      m_strWhy = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
      return;
    }
  }
  // Either the socket or the lock file marks a number as taken. If display 70 has one of them and
  // 71 has neither, the result is ":71".
  int display = 70;
  while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) ||
         QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
    ++display;
  m_strDisplay = QStringLiteral(":%1").arg(display);
  m_server.start(QStringLiteral("Xvfb"), {m_strDisplay, QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("3200x2000x24"),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  QElapsedTimer clock;
  clock.start();
  // start() returns before the server accepts connections, so a harmless query is repeated until
  // it succeeds. The code begins as a failure, so running out of time reads as one.
  int code = 1;
  while (clock.elapsed() < 10000) {
    XDoTool({QStringLiteral("getmouselocation")}, &code);
    if (code == 0) break;
    QThread::msleep(50);
  }
  if (code != 0) {
    m_strWhy = QStringLiteral("the X server did not start");
    return;
  }
  // Must be set before start(), or the window manager would go to the display of the calling
  // session.
  m_windowManager.setProcessEnvironment(Environment());
  m_windowManager.start(QStringLiteral("openbox"), {});
  if (!m_windowManager.waitForStarted()) {
    m_strWhy = QStringLiteral("the window manager did not start");
    return;
  }
  QThread::msleep(500);  // the window manager takes over the screen
  for (const char* folder : {"home", "config", "cache"})
    QDir().mkpath(QString::fromStdString(m_folders.File(folder)));
  // On a real display the toolkit talks to D-Bus, whose library keeps a
  // buffer to the end; a sanitizer build would take that for our leak.
  QFile suppressions(QString::fromStdString(m_folders.File("leaks.supp")));
  if (suppressions.open(QIODevice::WriteOnly)) suppressions.write("leak:libdbus-1.so\n");
  m_bAvailable = true;
}

DesktopSession::~DesktopSession() {
  // The window manager is a client of the server and so goes first. Each process gets 3 seconds to
  // end by itself before it is killed; one that was not started is passed over.
  for (QProcess* process : {&m_windowManager, &m_server}) {
    if (process->state() == QProcess::NotRunning) continue;
    process->terminate();
    if (!process->waitForFinished(3000)) process->kill();
    process->waitForFinished(1000);
  }
}

QProcessEnvironment DesktopSession::Environment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), m_strDisplay);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("HOME"), QString::fromStdString(m_folders.File("home")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                     QString::fromStdString(m_folders.File("config")));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                     QString::fromStdString(m_folders.File("cache")));
  environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  const QString leaks = environment.value(QStringLiteral("LSAN_OPTIONS"));
  // Options are separated by colons, and those of the caller are kept in front: "a=1" becomes
  // "a=1:suppressions=" and so on.
  environment.insert(QStringLiteral("LSAN_OPTIONS"),
                     (leaks.isEmpty() ? QString() : leaks + QLatin1Char(':')) +
                         QStringLiteral("suppressions=") +
                         QString::fromStdString(m_folders.File("leaks.supp")) +
                         QStringLiteral(":print_suppressions=0"));
  return environment;
}

// Lies in the folder that Environment() gives as XDG_CONFIG_HOME, so the two have to change
// together.
QString DesktopSession::ConfigFile() const {
  return QString::fromStdString(m_folders.File("config/Dremmit/quorvane.conf"));
}

QString DesktopSession::XDoTool(const QStringList& arguments, int* exitCode) const {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), m_strDisplay);
  tool.setProcessEnvironment(environment);
  tool.start(QStringLiteral("xdotool"), arguments);
  tool.waitForFinished(10000);
  // A tool that crashed has no useful exit code and is reported as -1, which callers see as a
  // failure.
  if (exitCode) *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

QString DesktopSession::WaitForWindow(const QString& namePattern, int timeoutMs) const {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs) {
    const QString ids = XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--name"), namePattern});
    // The search prints one id per line. The output is trimmed, so an empty text means that
    // nothing matched yet.
    if (!ids.isEmpty()) return ids.split(QLatin1Char('\n')).front();
    QThread::msleep(50);
  }
  return QString();
}
