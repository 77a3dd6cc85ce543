/*
 * Opens an address through the desktop and, if that reports failure, by starting a browser command
 * directly. The outcome travels through callbacks, because on some platforms it is known only
 * after OpenUrl has returned. Whatever a callback needs is therefore captured by value.
 */
#include "open_url.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace ui {

namespace {

#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
void OpenWithDesktop(const QUrl& url, const std::function<void(bool)>& done) {
  done(QDesktopServices::openUrl(url));
}
#else
// The toolkit's own opener starts xdg-open and forgets it, so a desktop
// without a browser fails unseen; its exit status tells. The process
// belongs to the application: closing the window that asked leaves the
// browser alone.
void OpenWithDesktop(const QUrl& url, const std::function<void(bool)>& done) {
  auto* opener = new QProcess(QCoreApplication::instance());
  // Nobody reads the opener's output; the null device keeps QProcess from collecting it in memory.
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(opener, &QProcess::finished, opener,
                   [opener, done](int code, QProcess::ExitStatus status) {
                     done(status == QProcess::NormalExit && code == 0);
                     // Deferred, since the object is still emitting the signal that runs this
                     // handler.
                     opener->deleteLater();
                   });
  QObject::connect(opener, &QProcess::errorOccurred, opener,
                   [opener, done](QProcess::ProcessError error) {
                     // A crash is reported here and then again by finished, so acting on it would
                     // call done twice. A failed start never reaches finished and must be answered
                     // here.
                     if (error != QProcess::FailedToStart) return;
                     done(false);
                     opener->deleteLater();
                   });
  opener->start(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}
#endif

}  // namespace

UrlLaunchers SystemUrlLaunchers() {
  return {
      OpenWithDesktop,
      [](const QString& program, const QStringList& arguments) {
        // True means only that the program started, not that it showed the address.
        return QProcess::startDetached(program, arguments);
      },
  };
}

QString BrowserCommand() {
#if defined(Q_OS_WIN)
  return QStringLiteral("explorer.exe");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("open");
#else
  return QStringLiteral("x-www-browser");
#endif
}

void OpenUrl(const QString& address, const UrlLaunchers& launchers,
             const std::function<void()>& failed) {
  // Copied because launchers may be the default argument, a temporary that is gone by the time a
  // late callback runs.
  auto startDetached = launchers.startDetached;
  // fromUserInput completes a bare "example.com" to an http URL; the fallback below gets the
  // address as it was passed in.
  launchers.openWithDesktop(QUrl::fromUserInput(address),
                            [address, startDetached, failed](bool opened) {
                              if (opened || startDetached(BrowserCommand(), {address})) return;
                              if (failed) failed();
                            });
}

}  // namespace ui
