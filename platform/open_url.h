#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QUrl;

namespace ui {

// The two ways an address can be opened; replaceable for tests.
struct UrlLaunchers {
  // Asks the desktop to open the address and calls done with whether it
  // did: at once where the desktop answers at once (Windows, macOS), else
  // once the desktop's opener (xdg-open) has ended, on the UI thread.
  std::function<void(const QUrl& url, std::function<void(bool opened)> done)> openWithDesktop;
  // Starts a program directly, without a shell (QProcess::startDetached).
  std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
};

UrlLaunchers SystemUrlLaunchers();

// The platform's web browser command, the way to try when the desktop
// could not open an address (on Debian-like systems the browser the
// system names, x-www-browser).
QString BrowserCommand();

// Opens the address in the web browser: through the desktop, or, when that
// fails, by starting BrowserCommand() with the address as its one argument
// (never through a shell, so no character of the address is interpreted).
// When neither way opened it, calls failed (maybe after this returns).
void OpenUrl(const QString& address, const UrlLaunchers& launchers = SystemUrlLaunchers(),
             const std::function<void()>& failed = {});

}  // namespace ui
