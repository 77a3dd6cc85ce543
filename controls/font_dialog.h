#pragma once

#include <QDialog>

#include "dib_types.h"
#include "log_font.h"

class QComboBox;
class QFontDialog;

// The font dialog with effects: face, style and size, underline and
// strike-out, and the text colour from the sixteen standard colours (a
// colour outside them is offered as "自定义"). The result is a font record
// and a 0x00BBGGRR colour.
class CFontDialog : public QDialog {
 public:
  CFontDialog(const LogFont& font, ColorRef colour, QWidget* parent = nullptr);

  LogFont GetLogFont() const;
  ColorRef GetColor() const;

  // The parts a caller (or a test) may set before the dialog is confirmed.
  void SetCurrentFont(const QFont& font);
  void SetColor(ColorRef colour);

 private:
  QFontDialog* m_pChooser;
  QComboBox* m_pColours;
};
