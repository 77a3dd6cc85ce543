/*
 * Turns a margin, a text size and the choice of boxes into the popup's rectangles, and maps points
 * back to items. LayOutPalette runs first; CellRect, CellAt and HotItemAt read its result. Cell
 * rectangles are not stored but computed from boxSize and GridTop, so drawing and hit testing must
 * keep the same origin and size, or the pointer would pick another cell than the one drawn.
 */
#include "colour_palette_layout.h"

#include <algorithm>

namespace {

constexpr int kStandardBoxSize = 18;
constexpr int kSmallestSwatch = 5;

// A rectangle from its edges, right and bottom exclusive.
QRect FromEdges(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}

// Where the first row of cells starts.
int GridTop(const PaletteLayout& layout) {
  return layout.margin + (layout.boxes.automatic ? layout.textBoxHeight + 2 * layout.margin : 0);
}

}  // namespace

// The swatch gets the box less 2 * margin + 2: margin 2 leaves 12 of 18 pixels, while margin 6
// would leave 4, so the box grows to 19 and the swatch is 5.
int PaletteBoxSize(int margin) {
  if (kStandardBoxSize - (2 * margin + 2) < kSmallestSwatch) return 2 * margin + 7;
  return kStandardBoxSize;
}

PaletteLayout LayOutPalette(int margin, QSize textExtent, PaletteBoxes boxes) {
  PaletteLayout layout;
  layout.margin = margin;
  layout.boxSize = PaletteBoxSize(margin);
  layout.boxes = boxes;
  const int m = margin;
  const int textWidth = textExtent.width() + 2 * m;
  if (boxes.automatic || boxes.more) layout.textBoxHeight = textExtent.height() + 4 * m + 2;
  const int h = layout.textBoxHeight;

  // With margin 2, text 16 high and both boxes, h is 26: the automatic box spans y 2 to 30, the
  // cells 32 to 122, the more box 126 to 154, and the window is 158 high.
  int width = kPaletteColumns * layout.boxSize + 2 * m;
  int height = kPaletteRows * layout.boxSize + 2 * m;
  if (boxes.automatic) {
    width = std::max(width, textWidth);
    layout.automaticBox = FromEdges(m, m, width - m, h + 2 * m);
    height += h + 3 * m;
  }
  if (boxes.more) {
    width = std::max(width, textWidth);
    layout.moreBox = FromEdges(m, height, width - m, height + m + h);
    height += h + 3 * m;
  }
  layout.window = QSize(width, height);
  return layout;
}

QRect CellRect(const PaletteLayout& layout, int index) {
  return QRect((index % kPaletteColumns) * layout.boxSize + layout.margin,
               (index / kPaletteColumns) * layout.boxSize + GridTop(layout), layout.boxSize,
               layout.boxSize);
}

int CellAt(const PaletteLayout& layout, QPoint point) {
  for (int i = 0; i < kPaletteCount; ++i)
    if (CellRect(layout, i).contains(point)) return i;
  return kNoItem;
}

std::optional<int> HotItemAt(const PaletteLayout& layout, QPoint point) {
  // The boxes go first because of the truncation below: with the grid at 32 and 18-pixel cells, y
  // 20 inside the automatic box would give row 0.
  if (layout.boxes.more && layout.moreBox.contains(point)) return kMoreBox;
  if (layout.boxes.automatic && layout.automaticBox.contains(point)) return kAutomaticBox;
  // Division truncates toward zero, so a point a little left of or above the
  // grid takes the first column or row.
  const int column = (point.x() - layout.margin) / layout.boxSize;
  const int row = (point.y() - GridTop(layout)) / layout.boxSize;
  if (row < 0 || row >= kPaletteRows || column < 0 || column >= kPaletteColumns)
    return std::nullopt;
  const int index = row * kPaletteColumns + column;
  if (index >= kPaletteCount) return std::nullopt;
  return index;
}

QPoint KeepPaletteOnScreen(QPoint topLeft, QSize size, const QRect& screen, int pickerHeight) {
  QPoint place = topLeft;
  const int screenRight = screen.x() + screen.width();
  const int screenBottom = screen.y() + screen.height();
  if (place.x() + size.width() > screenRight) place.rx() -= place.x() + size.width() - screenRight;
  // Follows the shift left, so a popup wider than the screen shows its left part.
  if (place.x() < screen.x()) place.setX(screen.x());
  // Its bottom then meets the picker's top: opened at 1000 under a picker 22 high, a popup 158
  // high moves to 820 and ends at 978.
  if (place.y() + size.height() > screenBottom) place.ry() -= size.height() + pickerHeight;
  return place;
}
