#pragma once

#include "colour_palette.h"

// The arrow keys' walk through the popup's items. From a cell the walk
// moves within the grid (Left and Right run on into the row before or
// after); past the grid's edge it goes to a text box when one is shown,
// else it wraps to the first or the last cell. From no item, Down and Right
// reach the more box first, Up and Left the automatic box.
enum class PaletteStep { Up, Down, Left, Right };

// The item (a cell, kAutomaticBox, kMoreBox) that the step from `hot`
// (any item, kNoItem included) makes hot.
int WalkPalette(int hot, PaletteStep step, PaletteBoxes boxes);
