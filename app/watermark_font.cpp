/*
 * Runs the font dialog modally and copies its choice to the caller's font and colour before
 * writing both to the settings store.
 */
#include "watermark_font.h"

#include "font_dialog.h"
#include "settings_table.h"

bool ChooseWatermarkFont(QWidget* parent, LogFont& font, ColorRef& colour, SettingsStore& store) {
  CFontDialog dialog(font, colour, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  font = dialog.GetLogFont();
  colour = dialog.GetColor();
  settings::WriteWatermarkFont(store, font, colour);
  return true;
}
