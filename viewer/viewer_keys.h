#pragma once

#include <Qt>

// What a key pressed in the viewer does. Every key press reaches the viewer
// before any of its children; all but Escape and the keys pressed with Alt
// (the window system's own) are consumed, whether they act or not.
enum class ViewerKeyAction {
  PassOn,   // Escape (the dialog closes as Cancel) and Alt combinations
  Nothing,  // consumed without effect: Enter, Tab, letters, ...
  NextWrapping,
  Previous,
  Next,
  Last,
  First,
  ScrollLeft,
  ScrollUp,
  ScrollRight,
  ScrollDown,
  DeleteFile,
  FitToScreen,
  ZoomIn,
  ZoomOut,
  ActualSize,
  UndoDelete,  // Control+Z: the last file moved to the trash comes back
};

// The action of a key. The keypad twins come with Qt::KeypadModifier: with
// Num Lock on as digits (keypad 9 is Page Up), with it off as the navigation
// keys themselves. Shift and Control do not change a key's action, but for
// Control+Z.
ViewerKeyAction ActionForKey(int key, Qt::KeyboardModifiers modifiers);

// The navigation keys stop a running slideshow, whether or not they move.
bool StopsSlideShow(ViewerKeyAction action);
