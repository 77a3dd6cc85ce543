#pragma once

#include <optional>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "colour_palette.h"

// The popup's geometry, in pixels of its client area: the automatic box on
// top, the grid of cells, the more box below, all inside a margin.
struct PaletteLayout {
  int margin = 0;
  int boxSize = 0;        // side of one cell
  int textBoxHeight = 0;  // tallest text + 4 margins + 2; 0 without text boxes
  PaletteBoxes boxes{false, false};
  QSize window;
  QRect automaticBox;  // empty when not shown
  QRect moreBox;       // empty when not shown
};

// 18 pixels, unless that leaves less than 5 pixels of swatch inside the
// cell's margins and edges: then 2 * margin + 7.
int PaletteBoxSize(int margin);

// The layout for a margin and the extent of the box texts (the widest text's
// width, the tallest one's height).
PaletteLayout LayOutPalette(int margin, QSize textExtent, PaletteBoxes boxes);

// Cell 0..39, in client coordinates.
QRect CellRect(const PaletteLayout& layout, int index);

// The cell whose rectangle holds the point, or kNoItem.
int CellAt(const PaletteLayout& layout, QPoint point);

// The item the pointer makes hot: a text box it is in, else the grid cell of
// its row and column (a margin just left of or above the grid counts as the
// first column or row). Nothing (the hot item stays) past the grid's other
// edges, for example between the grid and the more box.
std::optional<int> HotItemAt(const PaletteLayout& layout, QPoint point);

// The top-left corner for a popup of `size` opened at `topLeft` under a
// picker `pickerHeight` pixels tall, kept on the screen: moved left to end
// at the screen's right edge, right to start at its left edge, and above the
// picker when it would pass the bottom.
QPoint KeepPaletteOnScreen(QPoint topLeft, QSize size, const QRect& screen, int pickerHeight);
