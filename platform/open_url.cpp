#include "open_url.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace ui {

UrlLaunchers SystemUrlLaunchers() {
  return {
      [](const QUrl& url) { return QDesktopServices::openUrl(url); },
      [](const QString& program, const QStringList& arguments) {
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
  return QStringLiteral("xdg-open");
#endif
}

bool OpenUrl(const QString& address, const UrlLaunchers& launchers) {
  if (launchers.openWithDesktop(QUrl::fromUserInput(address))) return true;
  return launchers.startDetached(BrowserCommand(), {address});
}

}  // namespace ui
