/*
 * Works out which item an arrow key makes hot, as a pure function of the current item, the step
 * and the shown boxes. With both boxes the items form a ring: automatic, cells 0 to 39, more, and
 * back to automatic. A hidden box is skipped, so without boxes cell 39 leads to 0 and 0 to 39.
 */
#include "colour_palette_walk.h"

namespace {

bool IsCell(int row, int column) {
  return row >= 0 && row < kPaletteRows && column >= 0 && column < kPaletteColumns &&
         row * kPaletteColumns + column < kPaletteCount;
}

// Past the end of the grid (Down, Right) and before its start (Up, Left).
int AfterLastCell(PaletteBoxes boxes) {
  if (boxes.more) return kMoreBox;
  return boxes.automatic ? kAutomaticBox : 0;
}
int BeforeFirstCell(PaletteBoxes boxes) {
  if (boxes.automatic) return kAutomaticBox;
  return boxes.more ? kMoreBox : kLastPaletteCell;
}

}  // namespace

int WalkPalette(int hot, PaletteStep step, PaletteBoxes boxes) {
  // The boxes and "none" count as both row and column.
  const bool inGrid = hot >= 0;
  // For kNoItem both become -1. Down then tests row 0, column -1, which IsCell rejects by its
  // column, and the step ends at a box or cell 0.
  const int row = inGrid ? hot / kPaletteColumns : hot;
  const int column = inGrid ? hot % kPaletteColumns : hot;
  const bool forward = step == PaletteStep::Down || step == PaletteStep::Right;

  if (hot == kAutomaticBox) return forward ? 0 : (boxes.more ? kMoreBox : kLastPaletteCell);
  if (hot == kMoreBox) return forward ? (boxes.automatic ? kAutomaticBox : 0) : kLastPaletteCell;

  switch (step) {
    case PaletteStep::Down:
      return IsCell(row + 1, column) ? (row + 1) * kPaletteColumns + column : AfterLastCell(boxes);
    case PaletteStep::Up:
      return row > 0 ? (row - 1) * kPaletteColumns + column : BeforeFirstCell(boxes);
    case PaletteStep::Right: {
      // From the last column the step runs on: 15 (row 1, column 7) gives row 2, column 0, which
      // is 16; 39 gives row 5, which IsCell rejects.
      const int nextRow = column < kPaletteColumns - 1 ? row : row + 1;
      const int nextColumn = column < kPaletteColumns - 1 ? column + 1 : 0;
      return IsCell(nextRow, nextColumn) ? nextRow * kPaletteColumns + nextColumn
                                         : AfterLastCell(boxes);
    }
    case PaletteStep::Left:
      if (column > 0) return row * kPaletteColumns + column - 1;
      if (row > 0) return (row - 1) * kPaletteColumns + kPaletteColumns - 1;
      return BeforeFirstCell(boxes);
  }
  return hot;
}
