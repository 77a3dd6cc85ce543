/*
 * Checks that a QFont becomes a LogFont with the requested face name, a negative pixel height, and
 * weight and style flags as numbers.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>

#include "image/qt_bridge.h"

TEST(LogFontFromQFont, ReportsAFontAsAWindowDoes) {
  QFont dialogFont(QStringLiteral("宋体"), 9);
  LogFont expected;
  // A font made in points has no pixel size of its own; QFontInfo gives the resolved one.
  expected.lfHeight = -QFontInfo(dialogFont).pixelSize();
  expected.lfWeight = 400;
  expected.lfFaceName = "宋体";  // the face asked for, not its substitute
  EXPECT_EQ(LogFontFromQFont(dialogFont), expected);

  QFont styled(QStringLiteral("DejaVu Sans"));
  styled.setPixelSize(20);
  styled.setWeight(QFont::Bold);
  styled.setItalic(true);
  styled.setUnderline(true);
  styled.setStrikeOut(true);
  const LogFont font = LogFontFromQFont(styled);
  EXPECT_EQ(font.lfHeight, -20);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfUnderline, 1);
  EXPECT_EQ(font.lfStrikeOut, 1);
  EXPECT_EQ(font.lfFaceName, "DejaVu Sans");
}
