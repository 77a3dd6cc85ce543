/*
 * Checks how a key and its modifiers turn into a viewer action, and which actions end a slideshow.
 * Both functions are called directly with plain values, so no window or key event is needed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "viewer_keys.h"

namespace {

using A = ViewerKeyAction;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
// Qt sets this modifier on keys from the numeric keypad. It is what separates keypad 9, which goes
// back a picture, from the main 9, which does nothing.
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;

// One row of the table: the input to ActionForKey and the action it must give.
struct KeyCase {
  int key;
  Qt::KeyboardModifiers modifiers;
  A action;
};

TEST(ViewerKeys, EachKeyAndItsKeypadTwinAct) {
  const std::vector<KeyCase> cases = {
      {Qt::Key_Escape, kNone, A::PassOn},
      {Qt::Key_F4, Qt::AltModifier, A::PassOn},
      {Qt::Key_PageDown, Qt::AltModifier, A::PassOn},
      {Qt::Key_Space, kNone, A::NextWrapping},
      {Qt::Key_PageUp, kNone, A::Previous},
      {Qt::Key_9, kPad, A::Previous},
      {Qt::Key_PageUp, kPad, A::Previous},  // keypad 9 with Num Lock off
      {Qt::Key_PageDown, kNone, A::Next},
      {Qt::Key_3, kPad, A::Next},
      {Qt::Key_End, kNone, A::Last},
      {Qt::Key_1, kPad, A::Last},
      {Qt::Key_Home, kNone, A::First},
      {Qt::Key_7, kPad, A::First},
      {Qt::Key_Left, kNone, A::ScrollLeft},
      {Qt::Key_4, kPad, A::ScrollLeft},
      {Qt::Key_Up, kNone, A::ScrollUp},
      {Qt::Key_8, kPad, A::ScrollUp},
      {Qt::Key_Right, kNone, A::ScrollRight},
      {Qt::Key_6, kPad, A::ScrollRight},
      {Qt::Key_Down, kNone, A::ScrollDown},
      {Qt::Key_2, kPad, A::ScrollDown},
      {Qt::Key_Delete, kNone, A::DeleteFile},
      {Qt::Key_Period, kPad, A::DeleteFile},
      {Qt::Key_Asterisk, kPad, A::FitToScreen},
      {Qt::Key_Plus, kPad, A::ZoomIn},
      {Qt::Key_Equal, kNone, A::ZoomIn},
      {Qt::Key_Plus, Qt::ShiftModifier, A::ZoomIn},
      {Qt::Key_Minus, kPad, A::ZoomOut},
      {Qt::Key_Minus, kNone, A::ZoomOut},
      {Qt::Key_Underscore, Qt::ShiftModifier, A::ZoomOut},
      {Qt::Key_Slash, kPad, A::ActualSize},
      {Qt::Key_PageDown, Qt::ControlModifier, A::Next},
      {Qt::Key_Z, Qt::ControlModifier, A::UndoDelete},
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, A::Nothing},  // redo elsewhere
      // Consumed without effect: the main keyboard's digits and signs that
      // only the keypad's twins give a meaning, Enter, Tab and letters.
      {Qt::Key_9, kNone, A::Nothing},
      {Qt::Key_Asterisk, Qt::ShiftModifier, A::Nothing},
      {Qt::Key_Slash, kNone, A::Nothing},
      {Qt::Key_Period, kNone, A::Nothing},
      {Qt::Key_5, kPad, A::Nothing},
      {Qt::Key_Return, kNone, A::Nothing},
      {Qt::Key_Enter, kPad, A::Nothing},
      {Qt::Key_Tab, kNone, A::Nothing},
      {Qt::Key_A, kNone, A::Nothing},
      {Qt::Key_Z, kNone, A::Nothing},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch. The hex setting stays
  // on in the stream, so the key and the modifiers both print in hex.
  for (const KeyCase& c : cases)
    EXPECT_EQ(ActionForKey(c.key, c.modifiers), c.action)
        << "key 0x" << std::hex << c.key << " modifiers 0x" << c.modifiers.toInt();
}

TEST(ViewerKeys, OnlyTheNavigationKeysStopTheSlideShow) {
  // Keys that pick another picture take over from the slideshow and end it.
  for (const A action : {A::NextWrapping, A::Previous, A::Next, A::Last, A::First})
    EXPECT_TRUE(StopsSlideShow(action));
  // Scrolling, zooming and deleting leave the slideshow on, and so does a key without effect.
  for (const A action : {A::ScrollLeft, A::ScrollDown, A::DeleteFile, A::ZoomIn, A::ZoomOut,
                         A::FitToScreen, A::ActualSize, A::Nothing})
    EXPECT_FALSE(StopsSlideShow(action));
}

}  // namespace
