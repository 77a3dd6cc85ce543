/*
 * Drives the file-exists dialog through its real controls and reads back what the user would have
 * chosen. One test closes it in each way and compares Answer() with a table; the other checks the
 * message, icon and defaults without opening it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "dialog_builder.h"
#include "file_exists_dialog.h"
#include "resource_ids.h"

namespace ids = res::file_exists_dlg;

TEST(FileExistsDialog, EachWayOfClosingGivesItsAnswer) {
  struct Case {
    const char* name;
    // Zero marks the Escape row, so the button ids used here must be nonzero.
    int button;  // 0: Escape
    bool remember;
    std::optional<OverwritePolicy> choice;  // empty: Cancel
  };
  const Case cases[] = {
      {"覆盖", ids::kOverwrite, false, OverwritePolicy::Overwrite},
      {"覆盖, remembered", ids::kOverwrite, true, OverwritePolicy::Overwrite},
      {"自动重命名, remembered", ids::kAutoRename, true, OverwritePolicy::AutoRename},
      {"自动重命名", ids::kAutoRename, false, OverwritePolicy::AutoRename},
      {"取消", res::kIdCancel, true, std::nullopt},
      {"Escape", 0, true, std::nullopt},
  };
  // A new dialog for each row keeps one row's tick and answer from reaching the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFileExistsDialog dialog;
    // Unlike exec(), open() returns at once, which lets the test go on to click.
    dialog.open();
    res::FindControlAs<QCheckBox>(dialog, ids::kRemember)->setChecked(c.remember);
    if (c.button)
      res::FindControlAs<QPushButton>(dialog, c.button)->click();
    else
      QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    const FileExistsAnswer answer = dialog.Answer();
    EXPECT_EQ(answer.choice, c.choice);
    // Both cancelling rows tick the box, but without a choice the remember flag is left unchecked.
    if (c.choice) {
      EXPECT_EQ(answer.bRemember, c.remember);
    }
  }
}

TEST(FileExistsDialog, ShowsTheMessageAsLinesWithAWarningIcon) {
  CFileExistsDialog dialog;
  dialog.SetMessage(QString::fromUtf8("文件 \"/o/a.PNG\" 已存在!\r\n\r\n请选择你想要的设置。"));
  // The message goes in with \r\n line ends and must reach the label with plain \n.
  EXPECT_EQ(res::FindControlAs<QLabel>(dialog, ids::kMessage)->text(),
            QString::fromUtf8("文件 \"/o/a.PNG\" 已存在!\n\n请选择你想要的设置。"));
  EXPECT_FALSE(res::FindControlAs<QLabel>(dialog, ids::kIcon)->pixmap().isNull());
  EXPECT_FALSE(res::FindControlAs<QCheckBox>(dialog, ids::kRemember)->isChecked());
  EXPECT_TRUE(res::FindControlAs<QPushButton>(dialog, ids::kAutoRename)->isDefault());
}
