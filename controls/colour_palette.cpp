/*
 * Holds the fixed table of named colours and finds which popup item stands for a given colour. The
 * popup's painting, hit testing, arrow keys and tooltips share one index into this table, so its
 * order is the order on screen. The search answers a cell index from 0 up or a negative item code,
 * which callers tell apart by sign.
 */
#include "colour_palette.h"

const std::array<NamedColour, kPaletteCount>& PaletteColours() {
  // An entry's position is its place in the grid: Orange is entry 9, so row 1, column 1. Fewer
  // entries than kPaletteCount would still compile and leave cells with a null name.
  static constexpr std::array<NamedColour, kPaletteCount> kColours{{
      {"Black", MakeColorRef(0, 0, 0)},
      {"Brown", MakeColorRef(165, 42, 0)},
      {"Dark Olive Green", MakeColorRef(0, 64, 64)},
      {"Dark Green", MakeColorRef(0, 85, 0)},
      {"Dark Teal", MakeColorRef(0, 0, 94)},
      {"Dark blue", MakeColorRef(0, 0, 139)},
      {"Indigo", MakeColorRef(75, 0, 130)},
      {"Dark grey", MakeColorRef(40, 40, 40)},
      {"Dark red", MakeColorRef(139, 0, 0)},
      {"Orange", MakeColorRef(255, 104, 32)},
      {"Dark yellow", MakeColorRef(139, 139, 0)},
      {"Green", MakeColorRef(0, 147, 0)},
      {"Teal", MakeColorRef(56, 142, 142)},
      {"Blue", MakeColorRef(0, 0, 255)},
      {"Blue-grey", MakeColorRef(123, 123, 192)},
      {"Grey - 40", MakeColorRef(102, 102, 102)},
      {"Red", MakeColorRef(255, 0, 0)},
      {"Light orange", MakeColorRef(255, 173, 91)},
      {"Lime", MakeColorRef(50, 205, 50)},
      {"Sea green", MakeColorRef(60, 179, 113)},
      {"Aqua", MakeColorRef(127, 255, 212)},
      {"Light blue", MakeColorRef(125, 158, 192)},
      {"Violet", MakeColorRef(128, 0, 128)},
      {"Grey - 50", MakeColorRef(127, 127, 127)},
      {"Pink", MakeColorRef(255, 192, 203)},
      {"Gold", MakeColorRef(255, 215, 0)},
      {"Yellow", MakeColorRef(255, 255, 0)},
      {"Bright green", MakeColorRef(0, 255, 0)},
      {"Turquoise", MakeColorRef(64, 224, 208)},
      {"Skyblue", MakeColorRef(192, 255, 255)},
      {"Plum", MakeColorRef(72, 0, 72)},
      {"Light grey", MakeColorRef(192, 192, 192)},
      {"Rose", MakeColorRef(255, 228, 225)},
      {"Tan", MakeColorRef(210, 180, 140)},
      {"Light yellow", MakeColorRef(255, 255, 224)},
      {"Pale green ", MakeColorRef(152, 251, 152)},
      {"Pale turquoise", MakeColorRef(175, 238, 238)},
      {"Pale blue", MakeColorRef(104, 131, 139)},
      {"Lavender", MakeColorRef(230, 230, 250)},
      {"White", MakeColorRef(255, 255, 255)},
  }};
  return kColours;
}

int ChosenIndexFor(ColorRef colour, PaletteBoxes boxes) {
  // Comes before the table search, so a shown automatic box wins; with that box hidden, the
  // automatic colour is looked up like any other.
  if (colour == kAutomaticColour && boxes.automatic) return kAutomaticBox;
  const auto& colours = PaletteColours();
  for (int i = 0; i < kPaletteCount; ++i)
    if (colours[i].colour == colour) return i;
  return boxes.more ? kMoreBox : kNoItem;
}
