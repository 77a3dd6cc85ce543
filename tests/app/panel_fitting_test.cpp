/*
 * Builds the real main dialog with the substitute fonts installed and checks, from live font
 * metrics and widget geometry, that texts and controls in the options panel do not collide.
 * Controls are looked up by resource id and cast to their Qt type, and the helpers compute where a
 * drawn text ends in the parent's coordinates. The fonts must be installed before the dialog is
 * built, since the text widths measured come from the fonts its controls get.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOption>

#include "dialog_builder.h"
#include "font_substitution.h"
#include "main_dialog.h"
#include "resource_ids.h"
#include "settings_store.h"
#include "temp_dir.h"

namespace {

using namespace res::main_dlg;

QWidget* Control(const CMainDialog& dialog, int id) { return res::FindControl(dialog, id); }

int TextRight(const QLabel* label) {
  return label->x() + label->fontMetrics().horizontalAdvance(label->text());
}

int RadioTextRight(const QRadioButton* radio) {
  // The style places the text after the indicator, so the left edge of the contents rectangle is
  // where the text starts. That rectangle is relative to the button, hence the added x().
  QStyleOptionButton option;
  option.initFrom(radio);
  option.text = radio->text();
  return radio->x() +
         radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).left() +
         radio->fontMetrics().horizontalAdvance(radio->text());
}

// In the options panel as the stand-in faces draw it, no text runs into
// the control beside it, and the size edits hold five digits.
TEST(PanelFitting, NoTextTouchesItsNeighbour) {
  InstallFontSubstitutions();  // as the program does at start
  const TempDir config;
  SettingsStore store(QString::fromStdString(config.File("settings.ini")));
  const CMainDialog dialog(store);

  const auto* quality = qobject_cast<QLabel*>(Control(dialog, kQualityLabel));
  EXPECT_GE(quality->width(), quality->fontMetrics().horizontalAdvance(quality->text()));
  EXPECT_GE(Control(dialog, kQuality)->x() - TextRight(quality), 3);
  // QRect::right() is the last column inside the rectangle (x + width - 1), so a strictly greater
  // x means no overlap, though the controls may still abut.
  EXPECT_GT(Control(dialog, kQualitySpin)->x(), Control(dialog, kQuality)->geometry().right());

  const int rotateRow[][2] = {{kRotateMinus90, kRotateMinus90Bitmap},
                              {kRotate90, kRotate90Bitmap},
                              {kRotate180, kRotate180Bitmap}};
  int previousRight = 0;
  for (const auto& [radioId, pictureId] : rotateRow) {
    const auto* radio = qobject_cast<QRadioButton*>(Control(dialog, radioId));
    const QWidget* picture = Control(dialog, pictureId);
    EXPECT_GT(radio->x(), previousRight) << radioId;
    EXPECT_GT(picture->x(), RadioTextRight(radio)) << radioId;
    // Each radio button is measured against the picture before it, so the table must stay in left
    // to right order.
    previousRight = picture->geometry().right();
  }
  // The last two columns of the group stay free: with a right edge of 199 the picture may reach
  // 197 at most.
  EXPECT_LT(previousRight, Control(dialog, kRotateGroup)->geometry().right() - 1);

  const auto* heightLabel = qobject_cast<QLabel*>(Control(dialog, kHeightLabel));
  for (const int id : {kWidth, kHeight}) {
    const auto* edit = qobject_cast<QLineEdit*>(Control(dialog, id));
    EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 6)
        << id;
  }
  EXPECT_LT(Control(dialog, kWidth)->geometry().right(), heightLabel->x());
  EXPECT_GT(Control(dialog, kHeight)->x(), TextRight(heightLabel));
  EXPECT_LT(Control(dialog, kHeight)->geometry().right(),
            Control(dialog, kResizeGroup)->geometry().right());
}

}  // namespace
