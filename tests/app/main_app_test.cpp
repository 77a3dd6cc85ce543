#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSettings>

#include "dialog_driver.h"
#include "main_app.h"
#include "main_dialog.h"
#include "temp_dir.h"

// The program as started: its names, its language, the main dialog run
// until the user quits, and nothing stored by opening and quitting.
TEST(MainApp, RunsTheMainDialogUntilQuitAndStoresNoOption) {
  TempDir home;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(home.Path()));

  QString caption;
  AnswerNextModal<CMainDialog>([&](CMainDialog& dialog) {
    caption = dialog.windowTitle();
    dialog.reject();
  });
  CMainApp app;
  EXPECT_EQ(app.InitInstance(), 0);
  EXPECT_EQ(caption, QStringLiteral("Quorvane 2.72"));
  EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Dremmit"));
  EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("app_tests"));
  EXPECT_EQ(QLocale().language(), QLocale::Chinese);
  EXPECT_TRUE(
      QDir(QString::fromStdString(home.Path())).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
      << "quitting writes no option value";
}
