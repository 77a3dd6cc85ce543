#include "panel_fitting.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include "dialog_builder.h"
#include "resource_ids.h"

namespace ids = res::main_dlg;

namespace {

constexpr int kTextGap = 3;  // from a text to the control after it
// In the rotation row: from a radio's text to its arrow (the arrows have a
// clear margin of their own) and from an arrow to the next radio.
constexpr int kPictureGap = 1;
constexpr int kRadioGap = 4;

QWidget* Control(const QDialog& dialog, int id) { return res::FindControl(dialog, id); }

// The right end of a label's text, in the dialog.
int TextRight(const QLabel* label) {
  return label->x() + label->fontMetrics().horizontalAdvance(label->text());
}

void FitQualityRow(const QDialog& dialog) {
  auto* label = qobject_cast<QLabel*>(Control(dialog, ids::kQualityLabel));
  QWidget* edit = Control(dialog, ids::kQuality);
  QWidget* spin = Control(dialog, ids::kQualitySpin);
  if (!label || !edit || !spin) return;
  const int textWidth = TextRight(label) - label->x();
  if (textWidth > label->width()) label->resize(textWidth, label->height());
  const int shift = TextRight(label) + kTextGap - edit->x();
  if (shift <= 0) return;
  edit->move(edit->x() + shift, edit->y());
  spin->move(spin->x() + shift, spin->y());
}

// Where a radio button's text ends, in the dialog.
int RadioTextRight(const QRadioButton* radio) {
  QStyleOptionButton option;
  option.initFrom(radio);
  option.text = radio->text();
  const QRect contents =
      radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
  return radio->x() + contents.left() + radio->fontMetrics().horizontalAdvance(radio->text());
}

void FitRotationRow(const QDialog& dialog) {
  const std::array<std::array<int, 2>, 3> pairs = {
      {{ids::kRotateMinus90, ids::kRotateMinus90Bitmap},
       {ids::kRotate90, ids::kRotate90Bitmap},
       {ids::kRotate180, ids::kRotate180Bitmap}}};
  const QWidget* group = Control(dialog, ids::kRotateGroup);
  if (!group) return;
  struct Move {
    QWidget* control;
    QPoint to;
  };
  std::vector<Move> moves;
  int next = -1;  // where the next radio starts; the first keeps its place
  for (const auto& [radioId, pictureId] : pairs) {
    auto* radio = qobject_cast<QRadioButton*>(Control(dialog, radioId));
    QWidget* picture = Control(dialog, pictureId);
    if (!radio || !picture) return;
    const int radioX = next >= 0 ? next : radio->x();
    const int pictureX = RadioTextRight(radio) - radio->x() + radioX + kPictureGap;
    moves.push_back({radio, {radioX, radio->y()}});
    moves.push_back({picture, {pictureX, picture->y()}});
    next = pictureX + picture->width() + kRadioGap;
  }
  // A face wider still than the stand-ins keeps the row as drawn rather
  // than pushing the last arrow out of its group.
  if (next - kRadioGap > group->geometry().right() - 1) return;
  for (const Move& move : moves) move.control->move(move.to);
}

// Wide enough for "00000" inside the edit's frame and margins.
int FiveDigitWidth(const QLineEdit& edit) {
  QStyleOptionFrame frame;
  frame.initFrom(&edit);
  const int border = 2 * edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, &edit);
  constexpr int kInnerMargins = 2 * 2;  // the edit's own margin around its text
  return edit.fontMetrics().horizontalAdvance(QStringLiteral("00000")) + border + kInnerMargins +
         edit.textMargins().left() + edit.textMargins().right() + 1;
}

void FitSizeEdits(const QDialog& dialog) {
  auto* width = qobject_cast<QLineEdit*>(Control(dialog, ids::kWidth));
  auto* height = qobject_cast<QLineEdit*>(Control(dialog, ids::kHeight));
  auto* heightLabel = qobject_cast<QLabel*>(Control(dialog, ids::kHeightLabel));
  if (!width || !height || !heightLabel) return;
  const int wanted = FiveDigitWidth(*width);
  if (width->width() < wanted)
    width->resize(std::min(wanted, heightLabel->x() - kTextGap - width->x()), width->height());
  if (height->width() < wanted) {
    const int right = height->geometry().right();
    const int left = std::max(right + 1 - wanted, TextRight(heightLabel) + kTextGap);
    height->setGeometry(left, height->y(), right + 1 - left, height->height());
  }
}

}  // namespace

void FitOptionsPanelToTexts(QDialog& dialog) {
  FitQualityRow(dialog);
  FitRotationRow(dialog);
  FitSizeEdits(dialog);
}
