#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include <QElapsedTimer>
#include <QSettings>
#include <QSize>
#include <QThread>

#include "desktop_session.h"

namespace {

// The size of a window's client area on the display.
QSize ClientSize(const DesktopSession& desktop, const QString& window) {
  QSize size;
  const QString shell =
      desktop.XDoTool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
  for (const QString& line : shell.split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral("WIDTH="))) size.setWidth(line.mid(6).toInt());
    if (line.startsWith(QStringLiteral("HEIGHT="))) size.setHeight(line.mid(7).toInt());
  }
  return size;
}

// The client size once it has stopped changing: the window manager frames
// and places a new window some time after it appears, longer on a loaded
// machine. Polled until five readings in a row agree (at most 15 s).
QSize SettledClientSize(const DesktopSession& desktop, const QString& window) {
  QElapsedTimer clock;
  clock.start();
  QSize last = ClientSize(desktop, window);
  int same = 0;
  while (same < 5 && clock.elapsed() < 15000) {
    QThread::msleep(100);
    const QSize now = ClientSize(desktop, window);
    same = now == last ? same + 1 : 0;
    last = now;
  }
  return last;
}

// The program as started from a desktop, run until it shows its main
// window and the window manager has framed it; then, with the window,
// during (for instance to resize it, or to tell its size); then closed
// with Escape as the user would. settings ("NAME=value") are added to its
// environment. Empty when it ended well, else what went wrong.
std::string RunAndQuit(const DesktopSession& desktop,
                       const std::function<void(const QString& window)>& during,
                       const QStringList& settings = {}) {
  QProcess program;
  QProcessEnvironment environment = desktop.Environment();
  for (const QString& setting : settings)
    environment.insert(setting.section(QLatin1Char('='), 0, 0),
                       setting.section(QLatin1Char('='), 1));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(QV_APP_PATH), {});
  if (!program.waitForStarted()) return "the program did not start";
  const QString window = desktop.WaitForWindow(QStringLiteral("^Quorvane [0-9]"));
  if (window.isEmpty()) {
    program.kill();
    program.waitForFinished();
    return "no main window: " + program.readAllStandardError().toStdString();
  }
  SettledClientSize(desktop, window);
  during(window);
  desktop.XDoTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
  desktop.XDoTool({QStringLiteral("key"), QStringLiteral("Escape")});
  if (!program.waitForFinished(10000)) {
    program.kill();
    program.waitForFinished();
    return "the program did not end on Escape";
  }
  return program.exitCode() == 0 ? std::string()
                                 : "exit code " + std::to_string(program.exitCode());
}

QSize StoredSize(const DesktopSession& desktop) {
  const QSettings stored(desktop.ConfigFile(), QSettings::IniFormat);
  return {stored.value(QStringLiteral("Settings2/szMainDlg_cx")).toInt(),
          stored.value(QStringLiteral("Settings2/szMainDlg_cy")).toInt()};
}

// The stored size is the window's outer size, frame included, and the
// window comes back at it: resized once, the window keeps its size over
// three restarts instead of growing by its frame.
TEST(WindowSize, StaysTheSameOverThreeRestarts) {
  const DesktopSession desktop;
  if (!desktop.Available()) GTEST_SKIP() << desktop.WhyUnavailable().toStdString();
  const QSize client(900, 600);
  ASSERT_EQ(RunAndQuit(desktop,
                       [&](const QString& window) {
                         desktop.XDoTool({QStringLiteral("windowsize"), window,
                                          QString::number(client.width()),
                                          QString::number(client.height())});
                         EXPECT_EQ(SettledClientSize(desktop, window), client);
                       }),
            "");
  const QSize stored = StoredSize(desktop);
  EXPECT_GT(stored.height(), client.height());  // the title bar is part of it
  for (int start = 2; start <= 4; ++start) {
    SCOPED_TRACE(start);
    QSize shown;
    ASSERT_EQ(
        RunAndQuit(desktop,
                   [&](const QString& window) { shown = SettledClientSize(desktop, window); }),
        "");
    EXPECT_EQ(shown, client);
    EXPECT_EQ(StoredSize(desktop), stored);
  }
}

// On a screen of two device pixels per pixel (QT_SCALE_FACTOR=2) the
// window keeps its layout in dialog units: it opens exactly twice as large
// in device pixels, with its controls where they were.
TEST(WindowSize, KeepsItsLayoutOnADenseScreen) {
  QSize plain;
  QSize dense;
  for (const auto& run : {std::pair{"1", &plain}, std::pair{"2", &dense}}) {
    QSize* shown = run.second;
    const DesktopSession desktop;  // a first start each time
    if (!desktop.Available()) GTEST_SKIP() << desktop.WhyUnavailable().toStdString();
    ASSERT_EQ(
        RunAndQuit(desktop,
                   [&](const QString& window) { *shown = SettledClientSize(desktop, window); },
                   {QStringLiteral("QT_SCALE_FACTOR=") + QLatin1String(run.first)}),
        "");
  }
  EXPECT_EQ(dense, plain * 2);
}

}  // namespace
