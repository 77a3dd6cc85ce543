#include <gtest/gtest.h>

#include <optional>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include "colour_palette.h"
#include "colour_palette_layout.h"
#include "colour_palette_painter.h"
#include "colour_palette_walk.h"

namespace {

constexpr PaletteBoxes kNoBoxes{false, false};
constexpr PaletteBoxes kAutomaticOnly{true, false};
constexpr PaletteBoxes kMoreOnly{false, true};
constexpr PaletteBoxes kBothBoxes{true, true};

constexpr int A = kAutomaticBox;
constexpr int M = kMoreBox;

// A margin of 2 and texts 60 x 13 pixels: cells of 18, text boxes 23 high.
PaletteLayout Layout(PaletteBoxes boxes) { return LayOutPalette(2, QSize(60, 13), boxes); }

}  // namespace

TEST(ColourPalette, ArrowKeysWalkTheGridAndTheBoxes) {
  struct Case {
    int from;
    PaletteStep step;
    // The result with no box, the automatic box only, the more box only, both.
    int none, automatic, more, both;
  };
  using S = PaletteStep;
  const Case cases[] = {
      // From the automatic box.
      {A, S::Up, 39, 39, M, M},
      {A, S::Down, 0, 0, 0, 0},
      {A, S::Left, 39, 39, M, M},
      {A, S::Right, 0, 0, 0, 0},
      // From the more box.
      {M, S::Up, 39, 39, 39, 39},
      {M, S::Down, 0, A, 0, A},
      {M, S::Left, 39, 39, 39, 39},
      {M, S::Right, 0, A, 0, A},
      // From no item: Down and Right reach the more box, Up and Left the automatic one.
      {kNoItem, S::Up, 39, A, M, A},
      {kNoItem, S::Down, 0, A, M, M},
      {kNoItem, S::Left, 39, A, M, A},
      {kNoItem, S::Right, 0, A, M, M},
      // The first cell.
      {0, S::Up, 39, A, M, A},
      {0, S::Down, 8, 8, 8, 8},
      {0, S::Left, 39, A, M, A},
      {0, S::Right, 1, 1, 1, 1},
      // A middle cell (row 1, column 5).
      {13, S::Up, 5, 5, 5, 5},
      {13, S::Down, 21, 21, 21, 21},
      {13, S::Left, 12, 12, 12, 12},
      {13, S::Right, 14, 14, 14, 14},
      // The last cell.
      {39, S::Up, 31, 31, 31, 31},
      {39, S::Down, 0, A, M, M},
      {39, S::Left, 38, 38, 38, 38},
      {39, S::Right, 0, A, M, M},
      // Rows run on into each other; the last row leaves the grid downwards.
      {7, S::Right, 8, 8, 8, 8},
      {8, S::Left, 7, 7, 7, 7},
      {32, S::Down, 0, A, M, M},
      {32, S::Left, 31, 31, 31, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << ", step " << static_cast<int>(c.step));
    EXPECT_EQ(WalkPalette(c.from, c.step, kNoBoxes), c.none);
    EXPECT_EQ(WalkPalette(c.from, c.step, kAutomaticOnly), c.automatic);
    EXPECT_EQ(WalkPalette(c.from, c.step, kMoreOnly), c.more);
    EXPECT_EQ(WalkPalette(c.from, c.step, kBothBoxes), c.both);
  }
}

TEST(ColourPalette, ChosenItemFollowsTheColour) {
  struct Case {
    const char* name;
    ColorRef colour;
    PaletteBoxes boxes;
    int chosen;
  };
  const Case cases[] = {
      {"automatic", kAutomaticColour, kBothBoxes, A},
      {"automatic without its box", kAutomaticColour, kMoreOnly, M},
      {"automatic without boxes", kAutomaticColour, kNoBoxes, kNoItem},
      {"black", MakeColorRef(0, 0, 0), kBothBoxes, 0},
      {"red", MakeColorRef(255, 0, 0), kNoBoxes, 16},
      {"white", MakeColorRef(255, 255, 255), kBothBoxes, 39},
      {"not in the table", MakeColorRef(1, 2, 3), kBothBoxes, M},
      {"not in the table, no more box", MakeColorRef(1, 2, 3), kAutomaticOnly, kNoItem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChosenIndexFor(c.colour, c.boxes), c.chosen);
  }
}

TEST(ColourPalette, LaysOutTheBoxesAroundTheGrid) {
  struct Case {
    const char* name;
    PaletteBoxes boxes;
    QSize window;
    QRect automaticBox, moreBox, firstCell, lastCell;
  };
  const Case cases[] = {
      {"no box", kNoBoxes, QSize(148, 94), QRect(), QRect(), QRect(2, 2, 18, 18),
       QRect(128, 74, 18, 18)},
      {"automatic box", kAutomaticOnly, QSize(148, 123), QRect(2, 2, 144, 25), QRect(),
       QRect(2, 29, 18, 18), QRect(128, 101, 18, 18)},
      {"more box", kMoreOnly, QSize(148, 123), QRect(), QRect(2, 94, 144, 25), QRect(2, 2, 18, 18),
       QRect(128, 74, 18, 18)},
      {"both boxes", kBothBoxes, QSize(148, 152), QRect(2, 2, 144, 25), QRect(2, 123, 144, 25),
       QRect(2, 29, 18, 18), QRect(128, 101, 18, 18)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PaletteLayout layout = Layout(c.boxes);
    EXPECT_EQ(layout.window, c.window);
    EXPECT_EQ(layout.automaticBox, c.automaticBox);
    EXPECT_EQ(layout.moreBox, c.moreBox);
    EXPECT_EQ(CellRect(layout, 0), c.firstCell);
    EXPECT_EQ(CellRect(layout, 39), c.lastCell);
    EXPECT_EQ(CellRect(layout, 13), c.firstCell.translated(5 * 18, 18));
  }
  // A text wider than the grid widens the window and both boxes.
  const PaletteLayout wide = LayOutPalette(2, QSize(200, 13), kBothBoxes);
  EXPECT_EQ(wide.window.width(), 204);
  EXPECT_EQ(wide.automaticBox.width(), 200);
  EXPECT_EQ(wide.moreBox.width(), 200);
  EXPECT_EQ(CellRect(wide, 7).x(), 128);
}

TEST(ColourPalette, CellsGrowOnlyWhenTheMarginLeavesTooSmallASwatch) {
  EXPECT_EQ(PaletteBoxSize(0), 18);
  EXPECT_EQ(PaletteBoxSize(2), 18);
  EXPECT_EQ(PaletteBoxSize(5), 18);  // 6 pixels of swatch left
  EXPECT_EQ(PaletteBoxSize(6), 19);
  EXPECT_EQ(PaletteBoxSize(10), 27);
}

TEST(ColourPalette, PointerMakesTheItemUnderItHot) {
  const PaletteLayout both = Layout(kBothBoxes);
  const PaletteLayout none = Layout(kNoBoxes);
  struct Case {
    const char* name;
    const PaletteLayout& layout;
    QPoint point;
    std::optional<int> item;
  };
  const Case cases[] = {
      {"automatic box", both, QPoint(10, 10), A},
      {"more box", both, QPoint(10, 140), M},
      {"more box, last pixel", both, QPoint(145, 147), M},
      {"first cell", both, QPoint(2, 29), 0},
      // The whole drawn cell counts, down to its last pixel row.
      {"first cell, bottom rim", both, QPoint(19, 46), 0},
      {"last cell, corner", both, QPoint(145, 118), 39},
      {"middle cell", both, QPoint(100, 50), 13},
      {"first cell without boxes", none, QPoint(10, 10), 0},
      {"last cell without boxes", none, QPoint(145, 91), 39},
      // The margins left of and above the grid belong to its first column and row.
      {"left margin", both, QPoint(0, 50), 8},
      {"between automatic box and grid", both, QPoint(50, 27), 2},
      {"top margin without boxes", none, QPoint(50, 1), 2},
      // Past the grid's right and bottom edges the hot item stays.
      {"right margin", both, QPoint(147, 50), std::nullopt},
      {"between grid and more box", both, QPoint(50, 121), std::nullopt},
      {"bottom margin without boxes", none, QPoint(50, 93), std::nullopt},
      {"far left", both, QPoint(-30, 50), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HotItemAt(c.layout, c.point), c.item);
  }
  // Tooltips follow the drawn cells only.
  EXPECT_EQ(CellAt(both, QPoint(19, 46)), 0);
  EXPECT_EQ(CellAt(both, QPoint(0, 50)), kNoItem);
  EXPECT_EQ(CellAt(both, QPoint(10, 10)), kNoItem);
}

TEST(ColourPalette, StaysOnTheScreen) {
  const QSize size(148, 152);
  const int pickerHeight = 18;
  struct Case {
    const char* name;
    QRect screen;
    QPoint opened;
    QPoint placed;
  };
  const QRect screen(0, 0, 800, 600);
  const Case cases[] = {
      {"room enough", screen, QPoint(100, 100), QPoint(100, 100)},
      {"ends at the bottom edge", screen, QPoint(100, 448), QPoint(100, 448)},
      {"past the right edge", screen, QPoint(700, 100), QPoint(652, 100)},
      {"left of the screen", screen, QPoint(-20, 100), QPoint(0, 100)},
      {"past the bottom: above the picker", screen, QPoint(100, 500), QPoint(100, 330)},
      {"bottom right corner", screen, QPoint(700, 500), QPoint(652, 330)},
      {"second screen", QRect(800, 0, 1024, 768), QPoint(1750, 700), QPoint(1676, 530)},
      {"left of the second screen", QRect(800, 0, 1024, 768), QPoint(780, 10), QPoint(800, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeepPaletteOnScreen(c.opened, size, c.screen, pickerHeight), c.placed);
  }
}

TEST(ColourPalette, PaintsHotRaisedAndChosenSunkenAndLighter) {
  // Distinct colours for every role the popup paints with.
  QPalette palette;
  palette.setColor(QPalette::Button, QColor(200, 200, 200));
  palette.setColor(QPalette::Light, QColor(255, 255, 250));
  palette.setColor(QPalette::Midlight, QColor(220, 220, 230));
  palette.setColor(QPalette::Dark, QColor(100, 100, 110));
  palette.setColor(QPalette::Shadow, QColor(20, 20, 20));
  palette.setColor(QPalette::ButtonText, QColor(0, 0, 0));
  const PaletteLayout layout = Layout(kBothBoxes);

  auto paint = [&](int hot, int chosen) {
    QImage image(layout.window, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    PaintPalette(painter, layout, {QStringLiteral("Auto"), QStringLiteral("More"), hot, chosen},
                 palette, QFont());
    return image;
  };
  auto colourAt = [](const QImage& image, QPoint point) { return QColor(image.pixel(point)); };
  const QColor button = palette.color(QPalette::Button);
  const QColor light = palette.color(QPalette::Light);
  const QColor dark = palette.color(QPalette::Dark);

  struct CellCase {
    const char* name;
    int hot, chosen;
    QColor corner, inside, oppositeCorner;  // top-left pixel, just inside it, bottom-right pixel
  };
  const CellCase cells[] = {
      {"plain", kNoItem, kNoItem, button, button, button},
      {"hot", 16, kNoItem, light, button, dark},
      {"chosen", kNoItem, 16, dark, light, light},
      {"hot and chosen", 16, 16, light, button, dark},
  };
  for (const CellCase& c : cells) {
    SCOPED_TRACE(c.name);
    const QImage image = paint(c.hot, c.chosen);
    const QRect cell = CellRect(layout, 16);
    EXPECT_EQ(colourAt(image, cell.topLeft()), c.corner);
    EXPECT_EQ(colourAt(image, cell.topLeft() + QPoint(1, 1)), c.inside);
    EXPECT_EQ(colourAt(image, cell.bottomRight()), c.oppositeCorner);
    // The swatch: the cell less margin and edge, framed in the shadow colour.
    EXPECT_EQ(colourAt(image, cell.topLeft() + QPoint(3, 3)), dark);
    EXPECT_EQ(colourAt(image, cell.center()), QColor(255, 0, 0));
    EXPECT_EQ(colourAt(image, cell.topLeft() + QPoint(2, 2)), c.inside);
  }

  // The text boxes: a chosen box is lighter (Midlight) inside a sunken edge,
  // a hot one raised on the button colour.
  const QImage chosenAutomatic = paint(M, A);
  const QPoint automaticFace = layout.automaticBox.topLeft() + QPoint(2, 2);
  EXPECT_EQ(colourAt(chosenAutomatic, automaticFace), palette.color(QPalette::Midlight));
  EXPECT_EQ(colourAt(chosenAutomatic, layout.automaticBox.topLeft() + QPoint(1, 1)), dark);
  // Its thin inner frame lies 2 margins inside the face.
  EXPECT_EQ(colourAt(chosenAutomatic, layout.automaticBox.topLeft() + QPoint(5, 12)), dark);
  const QPoint moreFace = layout.moreBox.topLeft() + QPoint(2, 6);
  EXPECT_EQ(colourAt(chosenAutomatic, moreFace), button);
  EXPECT_EQ(colourAt(chosenAutomatic, layout.moreBox.topLeft() + QPoint(1, 5)), light);
  // The etched line above the more box.
  EXPECT_EQ(colourAt(chosenAutomatic, layout.moreBox.topLeft() + QPoint(10, 0)), dark);
  EXPECT_EQ(colourAt(chosenAutomatic, layout.moreBox.topLeft() + QPoint(10, 1)), light);

  // The raised edge of the whole popup.
  EXPECT_EQ(colourAt(chosenAutomatic, QPoint(0, 0)), palette.color(QPalette::Midlight));
  EXPECT_EQ(colourAt(chosenAutomatic, QPoint(1, 1)), light);
  EXPECT_EQ(colourAt(chosenAutomatic, QPoint(147, 151)), palette.color(QPalette::Shadow));
  EXPECT_EQ(colourAt(chosenAutomatic, QPoint(146, 150)), dark);
}
