/*
 * Starts the application object as the program does and inspects the main dialog from a callback
 * while it runs modally. The callback has to be registered before InitInstance, which returns only
 * once the dialog has been closed. Settings are redirected to a temporary folder first, and what
 * the run leaves there is read back afterwards.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>

#include "dialog_builder.h"
#include "dialog_driver.h"
#include "folder_thumbnails.h"
#include "image_files.h"
#include "main_app.h"
#include "main_dialog.h"
#include "resource_ids.h"
#include "shell_tree_ctrl.h"
#include "temp_dir.h"

// The program as started: its names, its language, the main dialog run
// until the user quits, and no option stored by opening and quitting (the
// window's layout only).
TEST(MainApp, RunsTheMainDialogUntilQuitAndStoresNoOption) {
  TempDir home;
  // Has to come before the application opens its settings, because setPath does not affect
  // QSettings objects that already exist.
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
  // Uses the same two names that were just checked on the application, so it reads the file the
  // run has written.
  const QSettings stored(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Dremmit"),
                         QStringLiteral("app_tests"));
  const QRegularExpression layoutValue(QStringLiteral(
      "^Settings2/"
      "(rtSplit(Ver|Hor)_.*|ptMainDlgPos_[xy]|szMainDlg_c[xy]|bMaximized|nHeightListSel)$"));
  // The exact count catches a layout value that is missing, while the loop below catches one that
  // does not belong. The loop alone would also pass on an empty file.
  EXPECT_EQ(stored.allKeys().size(), 14);
  for (const QString& key : stored.allKeys())
    EXPECT_TRUE(layoutValue.match(key).hasMatch())
        << "quitting writes no option value: " << key.toStdString();
}

// `quorvane FOLDER`: the window opens on the folder, chosen in the tree, its
// thumbnails loading; anything but folders among the arguments shows none.
TEST(MainApp, StartsOnTheFolderGiven) {
  TempDir home;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(home.Path()));
  const TempDir photos;
  ASSERT_TRUE(WriteImageFile(photos.File("b.png"), 30, 20, kFormatPng));
  ASSERT_TRUE(WriteImageFile(photos.File("a.jpg"), 40, 30, kFormatJpeg));
  const QString folder = QString::fromStdString(photos.Path());

  QString chosen;
  std::vector<std::string> names;
  AnswerNextModal<CMainDialog>([&](CMainDialog& dialog) {
    // Read inside the callback and copied out, since the dialog is available only during the modal
    // run.
    chosen =
        res::FindControlAs<CShellTreeCtrl>(dialog, res::main_dlg::kFolderTree)->GetSelectedPath();
    names = dialog.Thumbnails().Names();
    dialog.reject();
  });
  CMainApp app;
  // The folder is given with a trailing slash, and the selected path is expected without it.
  EXPECT_EQ(app.InitInstance({folder + "/"}), 0);
  EXPECT_EQ(chosen, QDir::toNativeSeparators(folder));
  EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.png"}));

  // With two valid folders the first one wins.
  EXPECT_EQ(FolderToShow({folder, QString::fromStdString(home.Path())}), folder);
  // One argument that is no folder spoils the whole list: a valid folder followed by a missing one
  // still gives an empty string.
  for (const QStringList& none :
       {QStringList{}, QStringList{QString::fromStdString(photos.File("a.jpg"))},
        QStringList{folder, QString::fromStdString(photos.File("missing"))}})
    EXPECT_EQ(FolderToShow(none), QString()) << none.join(' ').toStdString();
}
