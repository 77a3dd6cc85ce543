#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>

#include "dialog_driver.h"
#include "main_app.h"
#include "main_dialog.h"
#include "temp_dir.h"

// The program as started: its names, its language, the main dialog run
// until the user quits, and no option stored by opening and quitting (the
// window's layout only).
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
  const QSettings stored(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Dremmit"),
                         QStringLiteral("app_tests"));
  const QRegularExpression layoutValue(QStringLiteral(
      "^Settings2/"
      "(rtSplit(Ver|Hor)_.*|ptMainDlgPos_[xy]|szMainDlg_c[xy]|bMaximized|nHeightListSel)$"));
  EXPECT_EQ(stored.allKeys().size(), 14);
  for (const QString& key : stored.allKeys())
    EXPECT_TRUE(layoutValue.match(key).hasMatch())
        << "quitting writes no option value: " << key.toStdString();
}
