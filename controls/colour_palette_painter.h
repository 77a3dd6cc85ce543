#pragma once

#include <QString>

#include "colour_palette_layout.h"

class QFont;
class QPainter;
class QPalette;

// What the popup shows besides its layout.
struct PaletteState {
  QString automaticText;
  QString moreText;
  int hot = kNoItem;     // raised
  int chosen = kNoItem;  // sunken and lighter, unless it is also hot
};

// Paints the whole popup: the automatic box, the 40 cells, the more box and
// a raised edge round the client area. Buttons are in the palette's Button
// colour; texts in `font`.
void PaintPalette(QPainter& painter, const PaletteLayout& layout, const PaletteState& state,
                  const QPalette& palette, const QFont& font);
