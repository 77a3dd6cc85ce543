#include <gtest/gtest.h>

#include <QComboBox>
#include <QFont>

#include "font_dialog.h"

TEST(FontDialog, ReturnsTheChosenFontAsARecord) {
  CFontDialog dialog(LogFont{}, 0);
  QFont chosen(QStringLiteral("DejaVu Sans"));
  chosen.setPixelSize(20);
  chosen.setWeight(QFont::Bold);
  chosen.setItalic(true);
  chosen.setUnderline(true);
  chosen.setStrikeOut(true);
  dialog.SetCurrentFont(chosen);

  const LogFont font = dialog.GetLogFont();
  EXPECT_EQ(font.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(font.lfHeight, -20);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfUnderline, 1);
  EXPECT_EQ(font.lfStrikeOut, 1);
}

TEST(FontDialog, OffersTheStandardColoursAndKeepsAnyOther) {
  struct Case {
    ColorRef colour;
    const char* item;
  };
  const Case cases[] = {
      {MakeColorRef(0, 0, 0), "黑色"},
      {MakeColorRef(255, 0, 0), "红色"},
      {MakeColorRef(0, 0, 128), "藏青色"},
      {MakeColorRef(1, 2, 3), "自定义"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    CFontDialog dialog(LogFont{}, c.colour);
    EXPECT_EQ(dialog.GetColor(), c.colour);
    EXPECT_EQ(dialog.findChild<QComboBox*>()->currentText(), QString::fromUtf8(c.item));
  }
  // A second colour outside the list replaces the first.
  CFontDialog dialog(LogFont{}, MakeColorRef(1, 2, 3));
  dialog.SetColor(MakeColorRef(4, 5, 6));
  EXPECT_EQ(dialog.GetColor(), MakeColorRef(4, 5, 6));
  EXPECT_EQ(dialog.findChild<QComboBox*>()->count(), 17);
}
