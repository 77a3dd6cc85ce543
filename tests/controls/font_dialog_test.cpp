#include <gtest/gtest.h>

#include <cmath>

#include <QComboBox>
#include <QFont>
#include <QFontComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QSpinBox>

#include "font_dialog.h"
#include "font_substitution.h"

namespace {

LogFont Record(const char* face, int32_t height, int32_t weight, uint8_t italic) {
  LogFont font;
  font.lfFaceName = face;
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfItalic = italic;
  font.lfUnderline = 1;
  font.lfOrientation = 7;  // not shown, kept
  font.lfCharSet = 134;
  return font;
}

}  // namespace

TEST(FontDialog, UnchangedItGivesBackTheStartingFont) {
  // The default watermark face is not installed; it keeps its name.
  for (const LogFont& start :
       {Record("MS Sans Serif", -16, 400, 0), Record("DejaVu Sans", -13, 700, 1)}) {
    SCOPED_TRACE(start.lfFaceName);
    CFontDialog dialog(start, 0);
    EXPECT_EQ(dialog.GetLogFont(), start);
  }
}

TEST(FontDialog, ReturnsTheChosenFontAsARecord) {
  CFontDialog dialog(Record("MS Sans Serif", -16, 400, 0), 0);
  QFont chosen(QStringLiteral("DejaVu Sans"));
  chosen.setPixelSize(20);
  chosen.setWeight(QFont::Bold);
  chosen.setItalic(true);
  chosen.setUnderline(false);
  chosen.setStrikeOut(true);
  dialog.SetCurrentFont(chosen);

  LogFont expected = Record("DejaVu Sans", -20, 700, 1);
  expected.lfUnderline = 0;
  expected.lfStrikeOut = 1;
  EXPECT_EQ(dialog.GetLogFont(), expected);

  // A size in points chosen by the user becomes pixels at the screen's resolution.
  dialog.findChild<QSpinBox*>()->setValue(12);
  EXPECT_EQ(dialog.GetLogFont().lfHeight,
            -static_cast<int32_t>(std::lround(12 * dialog.logicalDpiY() / 72.0)));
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
  const auto colours = [](const CFontDialog& dialog) {
    for (auto* combo : dialog.findChildren<QComboBox*>())
      if (!qobject_cast<QFontComboBox*>(combo) && combo->count() >= 16) return combo;
    return static_cast<QComboBox*>(nullptr);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    CFontDialog dialog(LogFont{}, c.colour);
    EXPECT_EQ(dialog.GetColor(), c.colour);
    ASSERT_NE(colours(dialog), nullptr);
    EXPECT_EQ(colours(dialog)->currentText(), QString::fromUtf8(c.item));
  }
  // A second colour outside the list replaces the first.
  CFontDialog dialog(LogFont{}, MakeColorRef(1, 2, 3));
  dialog.SetColor(MakeColorRef(4, 5, 6));
  EXPECT_EQ(dialog.GetColor(), MakeColorRef(4, 5, 6));
  EXPECT_EQ(colours(dialog)->count(), 17);
}

// The default watermark face is not installed: the dialog starts on the
// face drawn in its place, and its sample fits its box at any size.
TEST(FontDialog, StartsOnTheFaceThatStandsInAndItsSampleFits) {
  InstallFontSubstitutions();
  const LogFont start = Record("MS Sans Serif", -300, 400, 0);
  CFontDialog dialog(start, 0);
  const QString drawnAs = QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family();
  ASSERT_NE(drawnAs, QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(dialog.findChild<QFontComboBox*>()->currentText(), drawnAs);
  EXPECT_EQ(dialog.GetLogFont(), start);  // unchanged, the stored face and size stay

  const QLabel* sample = nullptr;
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    if (label->text().startsWith(QStringLiteral("AaBb"))) sample = label;
  ASSERT_NE(sample, nullptr);
  const QFontMetrics shown(sample->font());
  EXPECT_LE(shown.horizontalAdvance(sample->text()), sample->width());
  EXPECT_LE(shown.height(), sample->height());
  EXPECT_EQ(QFontInfo(sample->font()).family(), drawnAs);
}
