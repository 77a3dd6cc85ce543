#include "main_app.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "command_line_viewer.h"
#include "conversion_threads.h"
#include "font_substitution.h"
#include "main_dialog.h"
#include "settings_store.h"
#include "version.h"

int CMainApp::InitInstance(const QStringList& arguments) {
  QCoreApplication::setOrganizationName(QStringLiteral("Dremmit"));
  QCoreApplication::setApplicationName(SettingsStore::ApplicationKeyName());
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));

  // Chinese texts of the toolkit's own dialogs and file type names.
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(chinese);
  QTranslator* toolkitTexts = new QTranslator(QCoreApplication::instance());
  if (toolkitTexts->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(toolkitTexts);
  InstallFontSubstitutions();

  if (ArgumentsOpenViewer(arguments)) {
    SettingsStore store;
    return RunCommandLineViewer(store, arguments);
  }
  {
    SettingsStore store;
    CMainDialog dialog(store);
    dialog.exec();
  }
  WaitForConversionThreads();
  return 0;
}
