/*
 * Sets up what the whole program shares, then picks between two ways to run. Names, locale,
 * translator and fonts come first, and after them either the viewer or the main dialog gets a
 * settings store of its own.
 */
#include "main_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

QString FolderToShow(const QStringList& arguments) {
  if (arguments.isEmpty()) return QString();
  for (const QString& argument : arguments)
    if (!QFileInfo(argument).isDir()) return QString();
  return QDir::cleanPath(QFileInfo(arguments.front()).absoluteFilePath());
}

int CMainApp::InitInstance(const QStringList& arguments) {
  QCoreApplication::setOrganizationName(QStringLiteral("Dremmit"));
  QCoreApplication::setApplicationName(SettingsStore::ApplicationKeyName());
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));

  // Chinese texts of the toolkit's own dialogs and file type names.
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(chinese);
  // Installing a translator does not pass on its ownership, so the application object is made its
  // parent and keeps it for the whole run.
  QTranslator* toolkitTexts = new QTranslator(QCoreApplication::instance());
  if (toolkitTexts->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(toolkitTexts);
  InstallFontSubstitutions();

  // One file among several folders is enough for the viewer; FolderToShow gets its turn when there
  // is none.
  if (ArgumentsOpenViewer(arguments)) {
    SettingsStore store;
    return RunCommandLineViewer(store, arguments);
  }
  {
    SettingsStore store;
    CMainDialog dialog(store);
    if (const QString folder = FolderToShow(arguments); !folder.isEmpty())
      dialog.ShowFolder(folder);
    dialog.exec();
  }
  // The block above has ended, so the dialog and its store are already destroyed while this waits.
  WaitForConversionThreads();
  return 0;
}
