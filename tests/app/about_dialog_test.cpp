/*
 * Builds the real About box and checks its texts and link against the string constants, then
 * closes it through its OK button.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "about_dialog.h"
#include "dialog_builder.h"
#include "link_label.h"
#include "resource_ids.h"
#include "string_table.h"

TEST(AboutDialog, ShowsTheProductAndItsHomePageLink) {
  CAboutDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("关于 Quorvane"));
  EXPECT_EQ(res::FindControlAs<QLabel>(dialog, res::about_dlg::kVersionLabel)->text(),
            QStringLiteral("Quorvane 2.72"));

  CLinkLabel* link = dialog.HomePageLink();
  // An assertion, because the lines below dereference the link.
  ASSERT_EQ(link, res::FindControl(dialog, res::about_dlg::kHomePageLink));
  EXPECT_EQ(link->text(), QString::fromUtf8(res::kHomePageText));
  EXPECT_EQ(link->toolTip(), link->text());
  EXPECT_EQ(link->Address(), QString::fromUtf8(res::kHomePageAddress));
  // The label is just as wide as its text, so blank space beside it is not part of the link.
  EXPECT_EQ(link->width(), link->fontMetrics().horizontalAdvance(link->text()));

  // open() returns at once, unlike exec(), so the test can go on to click.
  dialog.open();
  res::FindControlAs<QPushButton>(dialog, res::kIdOk)->click();
  EXPECT_FALSE(dialog.isVisible());
}
