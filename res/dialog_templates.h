#pragma once

#include <span>

// Dialog templates as data: each control's id, kind, text and place in
// dialog units, as the dialogs were drawn. dialog_builder.h turns a template
// into a QDialog.
namespace res {

enum class ControlKind {
  Label,  // static text, left aligned, wrapping
  GroupBox,
  PushButton,
  DefPushButton,  // the button Enter presses
  CheckBox,       // automatic
  RadioButton,    // automatic; kGroupStart begins a group
  Edit,           // one line
  ComboBox,       // drop-down list; text holds the items, one per line
  IconList,       // list view in icon mode, auto arrange, several items selectable
  ReportList,     // list view in report mode, several rows selectable
  TreeView,       // with buttons, selection always shown
  ProgressBar,    // range 0 to 100, with border
  UpDown,         // drives the edit just before it, setting its number
  RichEdit,       // read-only multi-line text with border and vertical scroll bar
  Icon,           // picture: an icon resource (or none, set later)
  Bitmap,         // picture: a bitmap resource
  EtchedLine,     // a horizontal etched line
};

// Style notes a control may carry.
enum ControlStyle : unsigned {
  kNoStyle = 0,
  kHidden = 1u << 0,
  kDisabled = 1u << 1,
  kGroupStart = 1u << 2,  // the first radio button of a group
  kArrowKeys = 1u << 3,   // up-down: the buddy's arrow keys step it too
};

struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;  // UTF-8
  int x;
  int y;
  int width;
  int height;
  unsigned style = kNoStyle;
  int picture = 0;  // resource of an icon or bitmap control, 0 for none
};

enum class DialogFrame {
  Modal,    // caption, system menu, no sizing border
  Sizable,  // caption, system menu, sizing border, minimize and maximize boxes; in the task bar
  Popup,    // no caption and no border
};

struct DialogTemplate {
  int id;
  const char* caption;  // UTF-8
  int width;            // client area, in dialog units
  int height;
  DialogFrame frame;
  const char* fontFace;  // UTF-8
  int fontPointSize;
  std::span<const ControlTemplate> controls;
};

// The template (res::dialog), or null.
const DialogTemplate* FindDialogTemplate(int id);
std::span<const DialogTemplate> AllDialogTemplates();

}  // namespace res
