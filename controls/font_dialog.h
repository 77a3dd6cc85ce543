#pragma once

#include <QDialog>

#include "image/dib_types.h"
#include "image/text_info.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QSpinBox;

// The font dialog with effects: face, style ("常规", "斜体", "粗体",
// "粗斜体"), size in points, strike-out and underline, and the text colour
// from the sixteen standard colours (a colour outside them is offered as
// "自定义"), with a sample. It works on a font record and a 0x00BBGGRR
// colour; a face that is not installed keeps its name.
class CFontDialog : public QDialog {
 public:
  CFontDialog(const LogFont& font, ColorRef colour, QWidget* parent = nullptr);

  // The chosen font: lfHeight is minus the character height in pixels (the
  // starting height is kept exactly while the size is not changed), the
  // face the starting one until another is chosen, lfWeight 700 for the
  // bold styles and 400 otherwise; the other fields come from the starting
  // font.
  LogFont GetLogFont() const;
  ColorRef GetColor() const;

  // What the user can choose, set as the user would (tests, callers).
  void SetCurrentFont(const QFont& font);
  void SetColor(ColorRef colour);

 private:
  void SetFace(const QString& face);
  // The family the face combo shows for a face: itself when installed, else
  // the family drawn in its place.
  static QString ShownFamily(const QString& face);
  void SetPixelHeight(int pixels);
  void SetStyle(bool bold, bool italic);
  int PointsFromPixels(int pixels) const;
  void UpdateSample();

  LogFont m_font;  // the starting record; what the dialog does not show is kept
  int m_nPixelHeight = 0;
  bool m_bFaceChosen = false;  // a face other than the starting one was chosen
  QFontComboBox* m_pFace;
  QComboBox* m_pStyle;
  QSpinBox* m_pSize;
  QCheckBox* m_pStrikeOut;
  QCheckBox* m_pUnderline;
  QComboBox* m_pColours;
  QLabel* m_pSample;
};
