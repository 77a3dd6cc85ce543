/*
 * Runs CFolderDialog with a callback standing in for the folder window, once with a path chosen
 * and once with an empty answer. The callback stores what the dialog hands it and returns the
 * case's path, so one DoModal call shows both the values passed in and the result read back.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "folder_dialog.h"

TEST(FolderDialog, PassesItsSettingsToThePickerAndReturnsTheChoice) {
  struct Case {
    const char* chosen;  // empty: the user cancels
    int result;
    const char* path;
  };
  const Case cases[] = {
      {"/data/out", CFolderDialog::IDOK, "/data/out"},
      {"", CFolderDialog::kCancelled, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    QWidget parent;
    QWidget* seenParent = nullptr;
    QString seenTitle, seenStart;
    unsigned seenFlags = 0;
    // The lambda writes to the locals above by reference, so they are declared before the picker.
    ScopedFolderPicker picker(
        [&](QWidget* p, const QString& title, const QString& start, unsigned flags) {
          seenParent = p;
          seenTitle = title;
          seenStart = start;
          seenFlags = flags;
          return QString::fromUtf8(c.chosen);
        });
    CFolderDialog dialog(QStringLiteral("选择目标文件夹"), QStringLiteral("/data"), &parent, 0x41);
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(dialog.GetFolderPath(), QString::fromUtf8(c.path));
    EXPECT_EQ(seenParent, &parent);
    EXPECT_EQ(seenTitle, QStringLiteral("选择目标文件夹"));
    EXPECT_EQ(seenStart, QStringLiteral("/data"));
    EXPECT_EQ(seenFlags,
              CFolderDialog::kReturnOnlyFileSystemFolders | CFolderDialog::kNewDialogStyle);
  }
}
