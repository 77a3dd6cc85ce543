#pragma once

#include <QString>

#include "option_values.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QWidget;

namespace res {
class UpDownControl;
}

// The options panel of the main dialog: the data exchange between its
// controls and MainDialogValues, and the rules that enable and disable its
// controls. Works on the controls the dialog builder made for template 102.
class OptionsPanel {
 public:
  explicit OptionsPanel(QDialog& dialog);

  // Writes the values into the controls. The two free texts are limited to
  // 255 characters; a destination selects the first item beginning with it.
  void Fill(const MainDialogValues& values);
  // Reads the controls into the values in the dialog's exchange order. A
  // number that is not whole or out of range shows the data-exchange message,
  // focuses its edit and stops the reading there (the values read before it
  // are kept): false.
  bool Read(MainDialogValues& values);

  // Up-down 1075: range 1 to 100, at the quality.
  void SetQualitySpin(int quality);

  // The rules, each for its own control; the check box rules and the format
  // rule also run at initialisation.
  void ApplyRotateRule();
  void ApplyRenameRule();
  void ApplyResizeRule();  // width and height both enabled, whatever the type
  void ApplyStampRule();
  void ApplyResizeTypeRule();  // on a change of the type only
  void ApplyFormatRule(int formatIndex);

  QString FormatText() const;

  QCheckBox* Rotate() const { return m_pRotate; }
  QCheckBox* Rename() const { return m_pRename; }
  QCheckBox* Resize() const { return m_pResize; }
  QCheckBox* Stamp() const { return m_pStamp; }
  QComboBox* Format() const { return m_pFormat; }
  QComboBox* ResizeType() const { return m_pResizeType; }
  QComboBox* Destination() const { return m_pDestination; }

 private:
  QWidget* Control(int id) const;

  QDialog& m_dialog;
  QComboBox* m_pFormat;
  QComboBox* m_pDestination;
  QLineEdit* m_pHeight;
  QLineEdit* m_pStampText;
  QLineEdit* m_pWidth;
  QButtonGroup* m_pRotateType;
  QCheckBox* m_pRotate;
  QCheckBox* m_pResize;
  QCheckBox* m_pStamp;
  QLineEdit* m_pPrefix;
  QComboBox* m_pResizeType;
  QCheckBox* m_pRename;
  QCheckBox* m_pSharpen;
  QLineEdit* m_pQuality;
  res::UpDownControl* m_pQualitySpin;
  QLineEdit* m_pSuffix;
  QLineEdit* m_pStartNumber;
  QCheckBox* m_pDontEnlarge;
};
