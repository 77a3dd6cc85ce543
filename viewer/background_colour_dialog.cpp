/*
 * Builds a colour dialog from a resource template and keeps the choice in the settings.
 * ChooseBackgroundColour writes three components and ReadBackgroundColour packs the same three
 * into one colour, so the two must agree on the settings they use.
 */
#include "background_colour_dialog.h"

#include <QPushButton>

#include "colour_picker.h"
#include "dialog_builder.h"
#include "resource_ids.h"
#include "settings_table.h"

CBackgroundColourDialog::CBackgroundColourDialog(QWidget* parent) : QDialog(parent) {
  res::BuildDialog(*this, res::dialog::kBackgroundColour,
                   [this](const res::ControlTemplate& control, QWidget* dialog) -> QWidget* {
                     // Only the picker's control is made here; nullptr leaves the others to
                     // BuildDialog. The template must contain this id, as m_picker is used
                     // straight after the build.
                     if (control.id != res::background_dlg::kColourPicker) return nullptr;
                     return m_picker = new CColourPicker(dialog);
                   });
  m_picker->PreSubclassWindow();
  connect(res::FindControlAs<QPushButton>(*this, res::kIdOk), &QPushButton::clicked, this,
          &QDialog::accept);
  connect(res::FindControlAs<QPushButton>(*this, res::kIdCancel), &QPushButton::clicked, this,
          &QDialog::reject);
}

bool ChooseBackgroundColour(QWidget* parent, SettingsStore& store, ColorRef& colour) {
  CBackgroundColourDialog dialog(parent);
  // The dialog starts from the caller's colour, which stays untouched until the dialog has been
  // accepted.
  dialog.Picker().SetPickedColour(colour);
  if (dialog.exec() != QDialog::Accepted) return false;
  // "自动" means the viewer's own background, black: the colour stored.
  const ColorRef picked = dialog.Picker().GetPickedColour();
  colour = picked == kAutomaticColour ? MakeColorRef(0, 0, 0) : picked;
  settings::Write(store, settings::kBackgroundRed, ColorRefRed(colour));
  settings::Write(store, settings::kBackgroundGreen, ColorRefGreen(colour));
  settings::Write(store, settings::kBackgroundBlue, ColorRefBlue(colour));
  return true;
}

ColorRef ReadBackgroundColour(const SettingsStore& store) {
  return settings::PackColour(settings::Read(store, settings::kBackgroundRed),
                              settings::Read(store, settings::kBackgroundGreen),
                              settings::Read(store, settings::kBackgroundBlue));
}
