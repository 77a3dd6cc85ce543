#pragma once

#include <array>

#include "colour_ref.h"

// What the colour picker and its popup share: the automatic colour, the
// messages the popup and the picker send, the table of named colours and
// the coding of the popup's items.

// The colour of the box "自动" (automatic): no colour of its own.
inline constexpr ColorRef kAutomaticColour = 0xFF000000;

// Message numbers of a colour choice (each carries a colour). The popup
// sends 2025, 2028 and 2029 to its picker; the picker sends all five to its
// parent with its control id.
inline constexpr int UWM_COLOUR_CHANGE = 2025;    // the hot item changed
inline constexpr int UWM_COLOUR_DROPDOWN = 2026;  // the popup opened
inline constexpr int UWM_COLOUR_CLOSEUP = 2027;   // the popup closed; 2028 or 2029 follows
inline constexpr int UWM_COLOUR_ACCEPT = 2028;    // the user confirmed a colour
inline constexpr int UWM_COLOUR_CANCEL = 2029;    // the user cancelled; the initial colour

struct NamedColour {
  const char* name;  // the cell's tooltip
  ColorRef colour;
};

// 8 columns by 5 rows; index = row * 8 + column.
inline constexpr int kPaletteColumns = 8;
inline constexpr int kPaletteRows = 5;
inline constexpr int kPaletteCount = 40;
inline constexpr int kLastPaletteCell = kPaletteCount - 1;
const std::array<NamedColour, kPaletteCount>& PaletteColours();

// Items of the popup besides the cells 0..39.
inline constexpr int kAutomaticBox = -3;
inline constexpr int kMoreBox = -2;
inline constexpr int kNoItem = -1;

// Which of the two text boxes the popup shows (a box shows when its text is
// not empty).
struct PaletteBoxes {
  bool automatic = true;
  bool more = true;
};

// The item drawn as the current choice for a colour: the automatic box for
// the automatic colour (when shown), else the first cell of that colour,
// else the more box (when shown), else none.
int ChosenIndexFor(ColorRef colour, PaletteBoxes boxes);
