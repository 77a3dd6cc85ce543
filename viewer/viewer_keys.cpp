/*
 * Turns a Qt key and its modifiers into one viewer action through a fixed order of tests, keeping
 * no state. Escape and Alt combinations are sorted out first, then Control+Z, then the keypad's
 * own table, and the general table comes last. A second function judges the resulting action, not
 * the key, to tell whether a slideshow has to stop.
 */
#include "viewer_keys.h"

namespace {

using A = ViewerKeyAction;

// The keypad's digits and decimal point with Num Lock on.
A KeypadDigitAction(int key) {
  switch (key) {
    case Qt::Key_9: return A::Previous;
    case Qt::Key_3: return A::Next;
    case Qt::Key_1: return A::Last;
    case Qt::Key_7: return A::First;
    case Qt::Key_4: return A::ScrollLeft;
    case Qt::Key_8: return A::ScrollUp;
    case Qt::Key_6: return A::ScrollRight;
    case Qt::Key_2: return A::ScrollDown;
    case Qt::Key_Period:
    case Qt::Key_Comma: return A::DeleteFile;  // the decimal key of some layouts
    case Qt::Key_Asterisk: return A::FitToScreen;
    case Qt::Key_Slash: return A::ActualSize;
    default: return A::Nothing;
  }
}

}  // namespace

ViewerKeyAction ActionForKey(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Escape || modifiers.testFlag(Qt::AltModifier)) return A::PassOn;
  const Qt::KeyboardModifiers held =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier);
  // The exact comparison keeps Control+Shift+Z out, which ends as Nothing.
  if (key == Qt::Key_Z && held == Qt::ControlModifier) return A::UndoDelete;
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  // Has to come before the general table: keypad 9 arrives as Key_9 and means Previous, while the
  // 9 of the main row does nothing. A keypad key unknown here, such as Enter or Page Up with Num
  // Lock off, falls through to the switch below.
  if (keypad) {
    const A action = KeypadDigitAction(key);
    if (action != A::Nothing) return action;
  }
  switch (key) {
    case Qt::Key_Space: return A::NextWrapping;
    case Qt::Key_PageUp: return A::Previous;
    case Qt::Key_PageDown: return A::Next;
    case Qt::Key_End: return A::Last;
    case Qt::Key_Home: return A::First;
    case Qt::Key_Left: return A::ScrollLeft;
    case Qt::Key_Up: return A::ScrollUp;
    case Qt::Key_Right: return A::ScrollRight;
    case Qt::Key_Down: return A::ScrollDown;
    case Qt::Key_Delete: return A::DeleteFile;
    // The "= +" key gives "=" unshifted and "+" shifted; the keypad's "+"
    // gives "+" too. Likewise "- _" and the keypad's "-".
    case Qt::Key_Plus:
    case Qt::Key_Equal: return A::ZoomIn;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return A::ZoomOut;
    default: return A::Nothing;
  }
}

bool StopsSlideShow(ViewerKeyAction action) {
  switch (action) {
    case A::NextWrapping:
    case A::Previous:
    case A::Next:
    case A::Last:
    case A::First: return true;
    default: return false;
  }
}
