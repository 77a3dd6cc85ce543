#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QUrl;

namespace ui {

// The two ways an address can be opened; replaceable for tests.
struct UrlLaunchers {
  // Asks the desktop to open the address (QDesktopServices::openUrl).
  std::function<bool(const QUrl& url)> openWithDesktop;
  // Starts a program directly, without a shell (QProcess::startDetached).
  std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
};

UrlLaunchers SystemUrlLaunchers();

// The platform's command that opens an address in the web browser.
QString BrowserCommand();

// Opens the address in the web browser: through the desktop, or, when that
// fails, by starting BrowserCommand() with the address as its one argument
// (never through a shell, so no character of the address is interpreted).
// True when either way started.
bool OpenUrl(const QString& address, const UrlLaunchers& launchers = SystemUrlLaunchers());

}  // namespace ui
