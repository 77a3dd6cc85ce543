// qv-render-dialogs [folder]: draws every dialog and picture of the program
// offscreen into PNG files (default folder: "dialogs" in the current folder).
#include <cstdio>

#include <QApplication>

#include "font_substitution.h"
#include "render_resources.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallFontSubstitutions();
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("dialogs");
  const QStringList written = res::RenderResources(folder);
  for (const QString& path : written) std::printf("%s\n", qPrintable(path));
  return written.isEmpty() ? 1 : 0;
}
