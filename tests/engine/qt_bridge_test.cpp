/*
 * Draws text and pictures through Qt and checks the resulting pixels. The text tests draw red on a
 * grey image and scan it with FindInk; the limits for the ink come from MeasureTextWidth and
 * QFontMetrics for the same LogFont, so drawing and measuring are held against each other instead
 * of against numbers tied to one font. The other tests cover the mapping from LogFont to QFont,
 * the copy into a QImage and Stretch onto a painter's canvas. QFont and its metrics need a
 * QGuiApplication, so one must exist before these tests run.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <string>
#include <vector>

#include "image/cx_image.h"
#include "image/qt_bridge.h"
#include "test_images.h"

namespace {

// The bounding box of the pixels that differ from the background colour,
// and the number of pixels that have exactly the text colour.
struct Ink {
  // The box starts inside out, so the first changed pixel sets all four sides through min and max.
  // Without ink it stays that way and would pass checks such as left >= x, which is why the tests
  // also demand a number of exact pixels.
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // right, bottom exclusive
  // Antialiased edge pixels are a mix of text and background, so they count as changed but not as
  // exact.
  int changed = 0, exact = 0;
};

Ink FindInk(const CxImage& img, RgbQuad background, RgbQuad text) {
  Ink ink;
  for (uint32_t y = 0; y < img.GetHeight(); ++y)
    for (uint32_t x = 0; x < img.GetWidth(); ++x) {
      RgbQuad c = img.GetPixelColor(x, y);
      // GetPixelColor can return a nonzero reserved byte, while the colours passed in carry 0
      // there. Clearing it leaves the comparison to blue, green and red.
      c.rgbReserved = 0;
      if (c == background) continue;
      ++ink.changed;
      if (c == text) ++ink.exact;
      ink.left = std::min(ink.left, static_cast<int>(x));
      ink.top = std::min(ink.top, static_cast<int>(y));
      // The + 1 makes the side exclusive: a single changed pixel at x = 7 gives left 7 and right
      // 8, a width of 1.
      ink.right = std::max(ink.right, static_cast<int>(x) + 1);
      ink.bottom = std::max(ink.bottom, static_cast<int>(y) + 1);
    }
  return ink;
}

// The sign of the height chooses its meaning: -30 asks for a pixel size of 30, while 40 asks for a
// cell, ascent plus descent, of 40 pixels.
LogFont PixelFont(int32_t height, const char* face = "", int32_t weight = 400) {
  LogFont f;
  f.lfHeight = height;
  f.lfWeight = weight;
  f.lfFaceName = face;
  return f;
}

CxTextInfo TextRecord(const std::string& text, const LogFont& font, ColorRef colour) {
  CxTextInfo info;
  info.text = text;
  info.lfont = font;
  info.fcolor = colour;
  return info;
}

const RgbQuad kGrey{128, 128, 128, 0};
const RgbQuad kRed{0, 0, 255, 0};  // blue, green, red
// ColorRef is built red first, RgbQuad blue first. This must stay the same red as kRed, or FindInk
// would find no exact pixels in text drawn with it.
const ColorRef kRedRef = MakeColorRef(255, 0, 0);

}  // namespace

TEST(DrawStringEx, WatermarkLandsInTheBottomRightCornerWithItsMargins) {
  const struct {
    const char* name;
    std::string text;
    LogFont font;
  } cases[] = {
      {"Latin", "Quorvane 2.72", PixelFont(-24)},
      {"Latin, bold italic", "Watermark",
       [] {
         LogFont f = PixelFont(-30, "DejaVu Serif", 700);
         f.lfItalic = 1;
         return f;
       }()},
      {"Chinese", "批量图像转换", PixelFont(-28)},
      {"Chinese, Latin face", "水印文字", PixelFont(-20, "Arial")},
      {"cell height", "Cell 高度", PixelFont(26)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CxImage img = MakeSolidImage(320, 200, kGrey);
    const int width = MeasureTextWidth(c.font, c.text);
    const int height = QFontMetrics(QFontFromLogFont(c.font)).height();
    // Also keeps the slack of width / 8 used below at 2 pixels or more.
    ASSERT_GT(width, 20);
    // The anchor is the bottom left corner of the text box. A text 150 pixels wide gets x = 160
    // and so spans columns 160 to 309, ten short of the right edge; y = 190 is the box's lower
    // limit and the box reaches up from there by the cell height.
    const int x = 320 - width - 10, y = 200 - 10;
    ASSERT_TRUE(img.DrawStringEx(nullptr, x, y, TextRecord(c.text, c.font, kRedRef)));
    const Ink ink = FindInk(img, kGrey, kRed);
    EXPECT_GT(ink.exact, 20);  // fully covered pixels take the text colour
    EXPECT_GE(ink.left, x);
    EXPECT_LE(ink.right, 320 - 10);
    EXPECT_GE(ink.top, y - height);
    EXPECT_LE(ink.bottom, y);
    // Drawing agrees with measuring: the ink spans nearly the measured width.
    EXPECT_LE(ink.left, x + width / 8);
    // The slack allows for the blank space fonts leave beside their glyphs: with a width of 160,
    // the ink may stop up to 20 pixels inside the measured box on either side.
    EXPECT_GE(ink.right, 320 - 10 - width / 8);
  }
}

TEST(DrawStringEx, ChineseTextDrawsRealGlyphs) {
  // Missing glyphs would all be drawn as the same box.
  const LogFont font = PixelFont(-32);
  CxImage a = MakeSolidImage(200, 60, kGrey), b = MakeSolidImage(200, 60, kGrey);
  // Both strings have two characters. With equal widths, a font without these glyphs would give
  // two identical pictures, and the difference checked below would be 0.
  ASSERT_EQ(MeasureTextWidth(font, "水印"), MeasureTextWidth(font, "转换"));
  ASSERT_TRUE(a.DrawStringEx(nullptr, 10, 50, TextRecord("水印", font, kRedRef)));
  ASSERT_TRUE(b.DrawStringEx(nullptr, 10, 50, TextRecord("转换", font, kRedRef)));
  // Red text differs from the grey by 127 in red and 128 in green and blue, so a difference above
  // 100 needs a pixel that is nearly covered in one picture and nearly bare in the other.
  EXPECT_GT(MaxColourDifference(a, b), 100);
  EXPECT_NEAR(MeasureTextWidth(font, "水印"), 64, 2);  // CJK glyphs are one em wide
}

TEST(DrawStringEx, EscapementTurnsTheTextAboutTheAnchor) {
  const std::string text = "Turned";
  LogFont font = PixelFont(-20);
  // Width and height are taken before the escapement is set, so they describe the upright text.
  const int width = MeasureTextWidth(font, text);
  const int height = QFontMetrics(QFontFromLogFont(font)).height();
  font.lfEscapement = 900;  // a quarter turn counter-clockwise: the text runs upwards
  CxImage img = MakeSolidImage(200, 200, kGrey);
  ASSERT_TRUE(img.DrawStringEx(nullptr, 100, 150, TextRecord(text, font, kRedRef)));
  const Ink ink = FindInk(img, kGrey, kRed);
  ASSERT_GT(ink.exact, 10);
  // Upright, the box would reach right by the width and up by the height from (100, 150). The
  // quarter turn sends right to up and up to left, so the height now limits the columns and the
  // width the rows. One pixel of slack covers rounding at the turned edges.
  EXPECT_GE(ink.left, 100 - height - 1);
  EXPECT_LE(ink.right, 100 + 1);
  EXPECT_GE(ink.top, 150 - width - 1);
  EXPECT_LE(ink.bottom, 150 + 1);
  // The word is wider than it is high when upright, so its turned ink must be taller than wide.
  EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);
}

TEST(DrawStringEx, MarksTheAlphaPlaneOnlyWhenAsked) {
  for (bool mark : {false, true}) {
    CxImage img = MakeSolidImage(120, 40, kGrey);
    ASSERT_TRUE(img.AlphaCreate());
    // The plane starts at 0 throughout, so a nonzero alpha found later can only come from the
    // drawing.
    for (uint32_t y = 0; y < 40; ++y) std::fill_n(img.AlphaScanLine(y), 120, uint8_t{0});
    ASSERT_TRUE(
        img.DrawStringEx(nullptr, 5, 35, TextRecord("Alpha", PixelFont(-24), kRedRef), mark));
    int opaque = 0, partial = 0;
    for (uint32_t y = 0; y < 40; ++y)
      for (uint32_t x = 0; x < 120; ++x) {
        const RgbQuad c = img.GetPixelColor(x, y);
        // Opaque pixels are counted here too, so partial == 0 means that the plane was not touched
        // at all.
        if (c.rgbReserved > 0) ++partial;
        if (c.rgbReserved == 255) {
          ++opaque;
          // Full alpha belongs only where the text covers the pixel completely; the grey
          // background would show 128 in red.
          EXPECT_EQ(c.rgbRed, 255);
        }
      }
    EXPECT_EQ(opaque > 20, mark);
    // This is the strict half for mark == false: the check above would still accept up to 20
    // opaque pixels, this one accepts no marked pixel.
    EXPECT_EQ(partial > 0, mark);
  }
}

TEST(DrawStringEx, AnOpaqueRecordFillsTheTextBox) {
  const LogFont font = PixelFont(-20);
  const int width = MeasureTextWidth(font, "Box");
  const int height = QFontMetrics(QFontFromLogFont(font)).height();
  CxTextInfo info = TextRecord("Box", font, kRedRef);
  info.opaque = true;
  info.bcolor = MakeColorRef(0, 0, 255);
  CxImage img = MakeSolidImage(100, 50, kGrey);
  ASSERT_TRUE(img.DrawStringEx(nullptr, 20, 40, info));
  const RgbQuad blue{255, 0, 0, 0};
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) {
      RgbQuad c = img.GetPixelColor(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      c.rgbReserved = 0;
      // The box is half open: with a height of 23 it covers rows 17 to 39, and row 40, the
      // anchor's own, stays outside.
      const bool inBox = x >= 20 && x < 20 + width && y >= 40 - height && y < 40;
      // Tests both directions at once: outside the box nothing may change, and inside no grey may
      // remain. Blends of red text and blue background have no green, so they cannot be mistaken
      // for grey.
      ASSERT_EQ(c == kGrey, !inBox) << x << "," << y;
    }
  EXPECT_EQ(img.GetPixelColor(21, 40 - height).rgbBlue, 255);
  // Against blue, the grey surroundings count as changed as well, so only the exact count says
  // something about the text here.
  EXPECT_GT(FindInk(img, blue, kRed).exact, 10);
}

TEST(DrawStringEx, PaletteImagesAreRaisedAndOddCallsAreHarmless) {
  CxImage pal = MakeSolidImage(100, 40, kGrey, 8);
  // The delay must survive the change of depth that drawing brings about.
  pal.SetFrameDelay(5);
  ASSERT_TRUE(pal.DrawStringEx(nullptr, 5, 35, TextRecord("Frame", PixelFont(-20), kRedRef)));
  EXPECT_EQ(pal.GetBpp(), 24u);
  EXPECT_EQ(pal.GetFrameDelay(), 5u);
  EXPECT_GT(FindInk(pal, kGrey, kRed).exact, 10);

  const CxImage src = MakeSolidImage(60, 30, kGrey);
  // Drawing nothing visible still counts as success. At x = -500 the short word ends long before
  // column 0, and with its lower edge at y = 400 its box starts far below the last row, 29.
  const struct {
    const char* name;
    int32_t x, y;
    std::string text;
  } harmless[] = {{"empty text", 5, 25, ""},
                  {"left of the image", -500, 25, "Gone"},
                  {"below the image", 5, 400, "Gone"}};
  for (const auto& h : harmless) {
    CxImage img(src);
    EXPECT_TRUE(img.DrawStringEx(nullptr, h.x, h.y, TextRecord(h.text, PixelFont(-20), kRedRef)))
        << h.name;
    EXPECT_TRUE(SamePixels(img, src)) << h.name;
  }
  // An image without pixels is the case that does report failure.
  CxImage empty;
  EXPECT_FALSE(empty.DrawStringEx(nullptr, 0, 0, TextRecord("x", PixelFont(-20), kRedRef)));
}

TEST(QFontFromLogFont, MapsTheRecordOntoQtFonts) {
  LogFont lf = PixelFont(-30, "DejaVu Sans", 700);
  lf.lfItalic = 1;
  lf.lfUnderline = 1;
  lf.lfStrikeOut = 1;
  QFont f = QFontFromLogFont(lf);
  EXPECT_EQ(f.pixelSize(), 30);
  EXPECT_EQ(f.weight(), QFont::Bold);
  EXPECT_TRUE(f.italic());
  EXPECT_TRUE(f.underline());
  EXPECT_TRUE(f.strikeOut());
  // QFontInfo reports the family Qt really matched, not the one asked for, so this needs DejaVu
  // Sans installed on the machine.
  EXPECT_EQ(QFontInfo(f).family(), "DejaVu Sans");

  // A weight of 0 names no weight and must come out as normal, not as the thinnest.
  const QFont plain = QFontFromLogFont(PixelFont(-12, "", 0));
  EXPECT_EQ(plain.weight(), QFont::Normal);
  EXPECT_FALSE(plain.italic());
  // A positive height is the whole cell, ascent plus descent.
  EXPECT_NEAR(QFontMetrics(QFontFromLogFont(PixelFont(40))).height(), 40, 1);
  // A width stretches the glyphs.
  LogFont wide = PixelFont(-20);
  const int normal = MeasureTextWidth(wide, "stretch");
  // The average width is read from the record before the new width is stored in it, so this asks
  // for glyphs twice as wide as normal. The check wants only half as much again: a text of 64
  // pixels must grow beyond 96.
  wide.lfWidth = 2 * QFontMetrics(QFontFromLogFont(wide)).averageCharWidth();
  EXPECT_GT(MeasureTextWidth(wide, "stretch"), normal * 3 / 2);
}

TEST(MeasureTextWidth, GrowsWithTheTextAndTheFont) {
  EXPECT_EQ(MeasureTextWidth(PixelFont(-20), ""), 0);
  const int small = MeasureTextWidth(PixelFont(-20), "Quorvane");
  EXPECT_GT(small, 0);
  EXPECT_GT(MeasureTextWidth(PixelFont(-40), "Quorvane"), small * 3 / 2);
  // The space between the words makes the line longer than two single words.
  EXPECT_GT(MeasureTextWidth(PixelFont(-20), "Quorvane Quorvane"), small * 2);
}

TEST(ToQImage, CopiesEveryDepthTopDown) {
  CxImage withAlpha = MakePlasma(9, 5, 2);
  withAlpha.AlphaCreate();
  // One sample that is neither 0 nor 255 shows whether alpha is copied as a value and to the right
  // place.
  withAlpha.AlphaScanLine(1)[3] = 40;
  CxImage keyed = MakePaletteImage(9, 5, 8, 3, 6);
  keyed.SetTransIndex(2);
  const struct {
    const char* name;
    CxImage img;
    // Pictures without transparency are expected as RGB888, those with an alpha plane or a
    // transparent index as ARGB32. A row of nine RGB888 pixels has 27 bytes, which QImage pads to
    // 28, so a copy that ignores the stride shows up.
    QImage::Format format;
  } cases[] = {
      {"24 bit", MakePlasma(9, 5, 1), QImage::Format_RGB888},
      {"4 bit", MakePaletteImage(9, 5, 4, 3, 7), QImage::Format_RGB888},
      {"1 bit", MakePaletteImage(9, 5, 1, 3), QImage::Format_RGB888},
      {"alpha", withAlpha, QImage::Format_ARGB32},
      {"transparent index", keyed, QImage::Format_ARGB32},
  };
  for (const auto& c : cases) {
    const QImage q = ToQImage(c.img);
    ASSERT_EQ(q.format(), c.format) << c.name;
    ASSERT_EQ(q.size(), QSize(9, 5)) << c.name;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) {
        const auto px = static_cast<uint32_t>(x), py = static_cast<uint32_t>(y);
        const RgbQuad p = c.img.GetPixelColor(px, py);
        // The depth is tested first because only palette images have pixel indices.
        const bool clear =
            c.img.GetBpp() <= 8 && c.img.GetPixelIndex(px, py) == c.img.GetTransIndex();
        // A transparent pixel keeps its palette colour and loses only its alpha. That can be
        // compared exactly because Format_ARGB32 is not premultiplied.
        const QRgb want = qRgba(p.rgbRed, p.rgbGreen, p.rgbBlue,
                                clear                  ? 0
                                : c.img.AlphaIsValid() ? p.rgbReserved
                                                       : 255);
        ASSERT_EQ(q.pixel(x, y), want) << c.name << " " << x << "," << y;
      }
  }
  EXPECT_TRUE(ToQImage(CxImage()).isNull());
}

TEST(Stretch, PaintsTheImageScaledIntoTheRectangle) {
  // Left half red, right half blue.
  CxImage img = MakeSolidImage(80, 60, kRed);
  for (uint32_t y = 0; y < 60; ++y)
    for (uint32_t x = 40; x < 80; ++x) img.SetPixelColor(x, y, RgbQuad{255, 0, 0, 0});
  // Half the size, the same size, and an enlargement by different factors, 1.875 across and 1.5
  // down.
  const struct { int x, y, w, h; } rects[] = {{5, 7, 40, 30}, {0, 0, 80, 60}, {10, 3, 150, 90}};
  for (const auto& r : rects) {
    SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
    QImage canvas(200, 120, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
      // The inner block ends the painter before the canvas is read.
      QPainter painter(&canvas);
      ASSERT_TRUE(img.Stretch(painter, r.x, r.y, r.w, r.h));
    }
    // The samples lie near the left and right ends, away from the seam in the middle, where
    // scaling may blend red with blue.
    EXPECT_EQ(canvas.pixel(r.x + 2, r.y + r.h / 2), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(r.x + r.w - 3, r.y + r.h / 2), qRgb(0, 0, 255));
    // The first and last rows must have the full colour, not a blend with the white canvas. For
    // the first rectangle these are the pixels (15, 7) and (15, 36).
    EXPECT_EQ(canvas.pixel(r.x + r.w / 4, r.y), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(r.x + r.w / 4, r.y + r.h - 1), qRgb(255, 0, 0));
    // Nothing outside the rectangle.
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x)
        if (x < r.x || x >= r.x + r.w || y < r.y || y >= r.y + r.h) {
          ASSERT_EQ(canvas.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
        }
  }
  // Transparent pixels let the canvas show through, scaled or not.
  CxImage keyed;
  ASSERT_TRUE(keyed.Create(10, 10, 8));
  // The transparent entry is black, so painting it by mistake would show against the white canvas.
  const RgbQuad pal[2] = {{0, 0, 0, 0}, kRed};
  keyed.SetPalette(pal, 2);
  keyed.SetTransIndex(0);
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 5; x < 10; ++x) keyed.SetPixelIndex(x, y, 1);
  for (int size : {10, 40}) {
    QImage white(40, 40, QImage::Format_RGB32);
    white.fill(Qt::white);
    {
      QPainter painter(&white);
      ASSERT_TRUE(keyed.Stretch(painter, 0, 0, size, size));
    }
    // At size 40 the image is enlarged four times: columns 0 to 19 come from the transparent half
    // and 20 to 39 from the red one, so columns 1 and 38 are well clear of the border between
    // them.
    EXPECT_EQ(white.pixel(1, size / 2), qRgb(255, 255, 255)) << size;
    EXPECT_EQ(white.pixel(size - 2, size / 2), qRgb(255, 0, 0)) << size;
  }

  QImage canvas(10, 10, QImage::Format_RGB32);
  QPainter painter(&canvas);
  EXPECT_FALSE(img.Stretch(painter, 0, 0, 0, 5));
  EXPECT_FALSE(img.Stretch(painter, 0, 0, 5, -1));
  EXPECT_FALSE(CxImage().Stretch(painter, 0, 0, 5, 5));
  // After end() the painter is inactive, so the same call with a usable image and size must now
  // fail.
  painter.end();
  EXPECT_FALSE(img.Stretch(painter, 0, 0, 5, 5));  // no longer painting
}
