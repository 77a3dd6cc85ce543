#pragma once

#include <functional>

#include <QRect>

#include "dialog_templates.h"

class QButtonGroup;
class QDialog;
class QFont;
class QWidget;

// Builds a QDialog from a dialog template, placing each control from its
// dialog units through the dialog font's base units, so every layout keeps
// the proportions (and the main window's pixel arithmetic) it was drawn with.
namespace res {

// Pixels per 4 dialog units across and per 8 dialog units down.
struct DialogBaseUnits {
  int x = 0;
  int y = 0;
};

// The base units of a dialog font. The dialog font 宋体 has Latin letters
// half an em wide and cells one em high, so its base units are half its
// pixel size (rounded up) and its pixel size: 6 and 12 at 9 points on a
// 96 dpi screen. They are taken from the em rather than from the metrics of
// the face that substitutes for it, whose wider letters and taller line
// spacing would stretch every dialog.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// A rectangle in dialog units converted to pixels: x * bx / 4, y * by / 8,
// each rounded to the nearest pixel, halves away from zero.
QRect MapDialogRect(const QRect& dialogUnits, DialogBaseUnits units);
// The same with the dialog's own font.
QRect MapDialogRect(const QWidget& dialog, const QRect& dialogUnits);

// Makes the widget for a control that a dialog class takes over (its own
// list, tree, picker, link or picture class); null to let the builder make
// its standard widget. The builder still names, places, labels and enables it.
using ControlFactory = std::function<QWidget*(const ControlTemplate& control, QWidget* parent)>;

// Gives the dialog the template's caption, frame, font and client size and
// creates one child per control in template order (which is the tab order):
//  - objectName is the decimal id, or "static-<n>" for the n-th control
//    (0-based) whose id is -1;
//  - icons and bitmaps with a picture take the picture's size;
//  - combo boxes take the height of their closed box; their items are the
//    text's lines;
//  - an up-down's buddy is the edit just before it;
//  - radio buttons from one with kGroupStart up to the next such one form an
//    exclusive group (FindRadioGroup), each with its index as group id;
//  - the default push button is the dialog's default button.
// A modal frame gets a fixed size (change it with setFixedSize); a sizable
// one has minimize and maximize boxes. False for an unknown template.
bool BuildDialog(QDialog& dialog, int templateId, const ControlFactory& factory = {});

// The control with the id (not -1), or null.
QWidget* FindControl(const QWidget& dialog, int id);
template <class T>
T* FindControlAs(const QWidget& dialog, int id) {
  return qobject_cast<T*>(FindControl(dialog, id));
}

// The radio group that starts with the radio button firstId; its
// checkedId() is the index of the checked radio, -1 for none.
QButtonGroup* FindRadioGroup(const QWidget& dialog, int firstId);

}  // namespace res
