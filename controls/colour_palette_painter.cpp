/*
 * Draws the popup from a finished layout and a small state, and changes neither. PaintPalette
 * fills the background, then paints the shown boxes and the cells, and ends with the outer edge.
 * Cells and boxes follow one rule for their look: hot beats chosen, in the edge as well as in the
 * face colour. The helpers change the painter's pen freely, because PaintPalette saves and
 * restores it around them.
 */
#include "colour_palette_painter.h"

#include <QFont>
#include <QPainter>
#include <QPalette>

#include "edge_drawing.h"
#include "image/qt_bridge.h"

namespace {

// The edge of an item: raised when hot, else sunken when chosen.
void DrawItemEdge(QPainter& painter, const QRect& rect, bool hot, bool chosen,
                  const QPalette& palette) {
  // An item that is both hot and chosen is drawn raised, so the item under the pointer stands out
  // even when it is the current choice.
  if (hot)
    DrawEdge(painter, rect, kRaisedInner, palette);
  else if (chosen)
    DrawEdge(painter, rect, kSunkenOuter, palette);
}

void PaintCell(QPainter& painter, const PaletteLayout& layout, int index, bool hot, bool chosen,
               const QPalette& palette) {
  const QRect cell = CellRect(layout, index);
  painter.fillRect(cell, palette.color(chosen && !hot ? QPalette::Light : QPalette::Button));
  DrawItemEdge(painter, cell, hot, chosen, palette);
  // One margin plus one pixel for the item's edge. Margin 2 gives 3 on each side, so an 18-pixel
  // cell holds a 12-pixel swatch; PaletteBoxSize reckons with the same inset.
  const int inset = layout.margin + 1;
  const QRect swatch = cell.adjusted(inset, inset, -inset, -inset);
  painter.fillRect(swatch, QColorFromColorRef(PaletteColours()[index].colour));
  DrawRing(painter, swatch, palette.color(QPalette::Dark), palette.color(QPalette::Dark));
}

// The face of a text box inside `area`: lighter when chosen (and not hot),
// and its edge.
void PaintBoxFace(QPainter& painter, const QRect& area, bool hot, bool chosen,
                  const QPalette& palette) {
  painter.fillRect(area, palette.color(chosen && !hot ? QPalette::Midlight : QPalette::Button));
  DrawItemEdge(painter, area, hot, chosen, palette);
}

void PaintBoxText(QPainter& painter, const QRect& area, const QString& text,
                  const QPalette& palette) {
  painter.setPen(palette.color(QPalette::ButtonText));
  painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
}

// "自动": a box with a thin frame inside, where "no colour" is drawn.
void PaintAutomaticBox(QPainter& painter, const PaletteLayout& layout, const PaletteState& state,
                       const QPalette& palette) {
  const QRect box = layout.automaticBox;
  painter.fillRect(box, palette.color(QPalette::Button));
  // Leaves a one-pixel rim of plain button colour, so the edge of a hot or chosen box does not
  // touch its neighbours.
  const QRect area = box.adjusted(1, 1, -1, -1);
  PaintBoxFace(painter, area, state.hot == kAutomaticBox, state.chosen == kAutomaticBox, palette);
  const int inset = 2 * layout.margin;
  const QColor shadow = palette.color(QPalette::Dark);
  // With margin 2 the frame lies 4 pixels inside the area. The text comes after the face and the
  // frame, since either would otherwise paint over it.
  DrawRing(painter, area.adjusted(inset, inset, -inset, -inset), shadow, shadow);
  PaintBoxText(painter, area, state.automaticText, palette);
}

// "更多颜色...": an etched separator line above the box.
void PaintMoreBox(QPainter& painter, const PaletteLayout& layout, const PaletteState& state,
                  const QPalette& palette) {
  const QRect box = layout.moreBox;
  const int m = layout.margin;
  // The top 2 * m pixels of the box belong to the separator. With margin 2, a box from y 126 to
  // 154 has its line at 126 and 127 and its area from 130.
  const QRect area = box.adjusted(0, 2 * m, 0, 0);
  painter.fillRect(area, palette.color(QPalette::Button));
  const int lineLeft = box.x() + 2 * m;
  const int lineWidth = box.width() - 4 * m;
  // A dark row directly above a light one reads as a groove; the line stops 2 * m short of the box
  // at both ends.
  painter.fillRect(lineLeft, box.y(), lineWidth, 1, palette.color(QPalette::Dark));
  painter.fillRect(lineLeft, box.y() + 1, lineWidth, 1, palette.color(QPalette::Light));
  const QRect face = area.adjusted(1, 1, -1, -1);
  PaintBoxFace(painter, face, state.hot == kMoreBox, state.chosen == kMoreBox, palette);
  PaintBoxText(painter, face, state.moreText, palette);
}

}  // namespace

void PaintPalette(QPainter& painter, const PaletteLayout& layout, const PaletteState& state,
                  const QPalette& palette, const QFont& font) {
  painter.save();
  painter.setFont(font);
  // The cells and boxes leave the margins and gaps uncovered, so the whole window is filled first.
  painter.fillRect(QRect(QPoint(0, 0), layout.window), palette.color(QPalette::Button));
  if (layout.boxes.automatic) PaintAutomaticBox(painter, layout, state, palette);
  for (int i = 0; i < kPaletteCount; ++i)
    PaintCell(painter, layout, i, state.hot == i, state.chosen == i, palette);
  if (layout.boxes.more) PaintMoreBox(painter, layout, state, palette);
  // Drawn last so that no item's fill can cover it.
  DrawEdge(painter, QRect(QPoint(0, 0), layout.window), kEdgeRaised, palette);
  painter.restore();
}
