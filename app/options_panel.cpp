/*
 * Moves the option values between MainDialogValues and the controls, and enables controls
 * according to the check boxes and combos. Fill writes values out and Read takes them back,
 * validating the numbers on the way. The Apply methods look at the controls, not at the values, so
 * they give the right result only after Fill or a user's change. The control pointers are looked
 * up once, in the constructor, and used without null checks, so the dialog must already be built.
 */
#include "options_panel.h"

#include <cstdint>
#include <initializer_list>
#include <limits>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include "data_exchange.h"
#include "destination_history.h"
#include "dialog_builder.h"
#include "resource_ids.h"
#include "up_down_control.h"

namespace ids = res::main_dlg;

namespace {

constexpr int kMaxTextLength = 255;
constexpr int32_t kMaxSize = std::numeric_limits<int32_t>::max();

void EnableAll(std::initializer_list<QWidget*> controls, bool on) {
  for (QWidget* control : controls) control->setEnabled(on);
}

// A checked rule's edit takes the focus with its whole text selected.
void FocusWholeText(QLineEdit* edit) {
  edit->selectAll();
  edit->setFocus(Qt::OtherFocusReason);
}

// An index with no button, such as -1, clears the group. An exclusive group refuses to uncheck its
// checked button, so exclusivity is lifted for the loop and then put back.
void CheckRadio(QButtonGroup* group, int index) {
  if (QAbstractButton* radio = group->button(index)) {
    radio->setChecked(true);
    return;
  }
  group->setExclusive(false);
  for (QAbstractButton* radio : group->buttons()) radio->setChecked(false);
  group->setExclusive(true);
}

// Accepts 0 up to maxValue. On failure the caller's value keeps its old content, because the
// number is read into a local first.
bool ReadInt(QLineEdit* edit, int32_t maxValue, int* value) {
  int32_t number = 0;
  if (!ui::ReadIntInRange(edit, 0, maxValue, &number)) return false;
  *value = number;
  return true;
}

}  // namespace

OptionsPanel::OptionsPanel(QDialog& dialog)
    : m_dialog(dialog),
      m_pFormat(res::FindControlAs<QComboBox>(dialog, ids::kFormat)),
      m_pDestination(res::FindControlAs<QComboBox>(dialog, ids::kDestination)),
      m_pHeight(res::FindControlAs<QLineEdit>(dialog, ids::kHeight)),
      m_pStampText(res::FindControlAs<QLineEdit>(dialog, ids::kStampText)),
      m_pWidth(res::FindControlAs<QLineEdit>(dialog, ids::kWidth)),
      m_pRotateType(res::FindRadioGroup(dialog, ids::kRotateMinus90)),
      m_pRotate(res::FindControlAs<QCheckBox>(dialog, ids::kRotate)),
      m_pResize(res::FindControlAs<QCheckBox>(dialog, ids::kResize)),
      m_pStamp(res::FindControlAs<QCheckBox>(dialog, ids::kStamp)),
      m_pPrefix(res::FindControlAs<QLineEdit>(dialog, ids::kPrefix)),
      m_pResizeType(res::FindControlAs<QComboBox>(dialog, ids::kResizeType)),
      m_pRename(res::FindControlAs<QCheckBox>(dialog, ids::kRename)),
      m_pSharpen(res::FindControlAs<QCheckBox>(dialog, ids::kSharpen)),
      m_pQuality(res::FindControlAs<QLineEdit>(dialog, ids::kQuality)),
      m_pQualitySpin(
          dynamic_cast<res::UpDownControl*>(res::FindControl(dialog, ids::kQualitySpin))),
      m_pSuffix(res::FindControlAs<QLineEdit>(dialog, ids::kSuffix)),
      m_pStartNumber(res::FindControlAs<QLineEdit>(dialog, ids::kStartNumber)),
      m_pDontEnlarge(res::FindControlAs<QCheckBox>(dialog, ids::kDontEnlarge)) {}

QWidget* OptionsPanel::Control(int id) const { return res::FindControl(m_dialog, id); }

void OptionsPanel::Fill(const MainDialogValues& values) {
  m_pFormat->setCurrentIndex(values.nFormatType);
  // The text is matched by its beginning, and -1 is passed as the start index.
  SelectItemBeginningWith(*m_pDestination, values.strOutDir, -1);
  m_pHeight->setText(QString::number(values.nHeight));
  // The limit is set before the text so that it applies to the stored text as well, cutting a
  // longer one to 255 characters.
  m_pStampText->setMaxLength(kMaxTextLength);
  m_pStampText->setText(values.strStampText);
  m_pWidth->setText(QString::number(values.nWidth));
  CheckRadio(m_pRotateType, values.nRotateType);
  m_pRotate->setChecked(values.bRotate);
  m_pResize->setChecked(values.bResize);
  m_pStamp->setChecked(values.bStamp);
  m_pPrefix->setMaxLength(kMaxTextLength);
  m_pPrefix->setText(values.strPrefix);
  m_pResizeType->setCurrentIndex(values.nResizeType);
  m_pRename->setChecked(values.bRename);
  m_pSharpen->setChecked(values.bSharpen);
  m_pQuality->setText(QString::number(values.nQuality));
  m_pSuffix->setText(values.strSuffix);
  m_pStartNumber->setText(values.strStartNumber);
  m_pDontEnlarge->setChecked(values.bDontEnlarge);
}

// Stops at the first number that is refused, so values may then be partly updated: a bad width
// leaves the new format, destination, height and stamp text in place. Callers must not go on after
// false.
bool OptionsPanel::Read(MainDialogValues& values) {
  values.nFormatType = m_pFormat->currentIndex();
  // Text shown without a selected item counts as no destination.
  values.strOutDir =
      m_pDestination->currentIndex() >= 0 ? m_pDestination->currentText() : QString();
  if (!ReadInt(m_pHeight, kMaxSize, &values.nHeight)) return false;
  values.strStampText = m_pStampText->text();
  if (!ReadInt(m_pWidth, kMaxSize, &values.nWidth)) return false;
  // Gives -1 when no button is checked, which CheckRadio turns back into a cleared group.
  values.nRotateType = m_pRotateType->checkedId();
  values.bRotate = m_pRotate->isChecked();
  values.bResize = m_pResize->isChecked();
  values.bStamp = m_pStamp->isChecked();
  values.strPrefix = m_pPrefix->text();
  values.nResizeType = m_pResizeType->currentIndex();
  values.bRename = m_pRename->isChecked();
  values.bSharpen = m_pSharpen->isChecked();
  if (!ReadInt(m_pQuality, 100, &values.nQuality)) return false;
  values.strSuffix = m_pSuffix->text();
  values.strStartNumber = m_pStartNumber->text();
  values.bDontEnlarge = m_pDontEnlarge->isChecked();
  return true;
}

void OptionsPanel::SetQualitySpin(int quality) {
  // The range is set first so that the position is given against the right limits.
  m_pQualitySpin->SetRange(1, 100);
  m_pQualitySpin->SetPos(quality);
}

void OptionsPanel::ApplyRotateRule() {
  EnableAll({Control(ids::kRotateMinus90), Control(ids::kRotate90), Control(ids::kRotate180)},
            m_pRotate->isChecked());
}

// Also moves the focus when the box is checked, so calling it just to refresh the controls takes
// the focus from wherever it was.
void OptionsPanel::ApplyRenameRule() {
  const bool on = m_pRename->isChecked();
  EnableAll({m_pPrefix, m_pSuffix, m_pStartNumber, Control(ids::kPrefixLabel),
             Control(ids::kStartNumberLabel), Control(ids::kSuffixLabel)},
            on);
  if (on) FocusWholeText(m_pPrefix);
}

// Enables both size edits whatever the resize type; ApplyResizeTypeRule then narrows them to those
// the type uses, so it has to run after this one.
void OptionsPanel::ApplyResizeRule() {
  EnableAll({m_pResizeType, m_pWidth, m_pHeight, Control(ids::kResizeTypeLabel),
             Control(ids::kWidthLabel), Control(ids::kHeightLabel), m_pSharpen, m_pDontEnlarge},
            m_pResize->isChecked());
}

void OptionsPanel::ApplyStampRule() {
  const bool on = m_pStamp->isChecked();
  EnableAll({m_pStampText, Control(ids::kFont), Control(ids::kStampTextLabel)}, on);
  if (on) FocusWholeText(m_pStampText);
}

void OptionsPanel::ApplyResizeTypeRule() {
  // Fitting to a width leaves only the width edit enabled, fitting to a height only the height
  // edit. An index outside these modes, such as -1 for no selection, leaves both edits as they
  // were.
  switch (static_cast<ResizeMode>(m_pResizeType->currentIndex())) {
    case ResizeMode::FitWithin:
    case ResizeMode::IgnoreRatio:
      m_pWidth->setEnabled(true);
      m_pHeight->setEnabled(true);
      break;
    case ResizeMode::FitWidth:
      m_pWidth->setEnabled(true);
      m_pHeight->setEnabled(false);
      break;
    case ResizeMode::FitHeight:
      m_pWidth->setEnabled(false);
      m_pHeight->setEnabled(true);
      break;
    default: break;
  }
}

// Uses the index it is given, not the combo's current one, so the caller must pass the format that
// is to apply.
void OptionsPanel::ApplyFormatRule(int formatIndex) {
  const auto format = static_cast<OutputFormat>(formatIndex);
  EnableAll({Control(ids::kQualityLabel), m_pQuality, m_pQualitySpin}, UsesQuality(format));
}

// The item's visible text, which JobValues passes on beside the format index, so changing the
// combo's wording changes what the job receives.
QString OptionsPanel::FormatText() const { return m_pFormat->currentText(); }
