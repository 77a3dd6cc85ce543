/*
 * Checks the viewer's geometry with plain numbers: a test fills a LayoutRequest, or passes
 * rectangles and offsets directly, and compares the results of the layout functions. Shown builds
 * requests for one fixed screen of 800x600; the zoom tests then set the factor, the direction and
 * the previous scroll offset on top of it. The expected integers pin the rounding: sizes and
 * offsets truncate, and a scroll offset stays between 0 and the canvas length minus the screen
 * length.
 */
#include <gtest/gtest.h>

#include <vector>

#include "viewer_layout.h"

namespace {

constexpr ScreenSize kScreen{800, 600};

// Leaves the zoom and scroll fields at the defaults of LayoutRequest. The size table relies on
// these meaning no zoom and no offset; the zoom tests overwrite them.
LayoutRequest Shown(int width, int height, bool fullSize) {
  LayoutRequest request;
  request.imageWidth = width;
  request.imageHeight = height;
  request.screen = kScreen;
  request.fullSize = fullSize;
  return request;
}

// Rectangles are left, top, right, bottom, with right and bottom one past the last pixel: 349 to
// 450 is a width of 101. The image rectangle is in canvas coordinates, and on each axis the canvas
// is the larger of picture and screen.
struct SizeCase {
  int width, height;
  bool fullSize;
  int displayWidth, displayHeight;
  ViewRect image;
  ViewRect canvas;
  bool pannable;
};

// Worked example for 1001x700 fitted: the width becomes 800, the height 700 * 800 / 1001 = 559.4,
// cut to 559, and the top (600 - 559) / 2 = 20.5, cut to 20.
TEST(ViewerLayout, PlacesThePictureOnTheCanvas) {
  const std::vector<SizeCase> cases = {
      // Exactly the screen: fills it, nothing to pan.
      {800, 600, true, 800, 600, {0, 0, 800, 600}, {0, 0, 800, 600}, false},
      // One pixel wider: pans horizontally only, centred vertically.
      {801, 600, true, 801, 600, {0, 0, 801, 600}, {0, 0, 801, 600}, true},
      {801, 300, true, 801, 300, {0, 150, 801, 450}, {0, 0, 801, 600}, true},
      // Smaller than the screen: centred with integer halves, never enlarged.
      {101, 51, true, 101, 51, {349, 274, 450, 325}, {0, 0, 800, 600}, false},
      {101, 51, false, 101, 51, {349, 274, 450, 325}, {0, 0, 800, 600}, false},
      // Fitted: a wide picture is limited by the screen width, a tall one by
      // its height; ratios truncate.
      {1600, 600, false, 800, 300, {0, 150, 800, 450}, {0, 0, 800, 600}, false},
      {1000, 1200, false, 500, 600, {150, 0, 650, 600}, {0, 0, 800, 600}, false},
      {1001, 700, false, 800, 559, {0, 20, 800, 579}, {0, 0, 800, 600}, false},
      // At actual size the same pictures pan.
      {1000, 1200, true, 1000, 1200, {0, 0, 1000, 1200}, {0, 0, 1000, 1200}, true},
      // An empty picture (nothing decoded) has no size.
      {0, 0, false, 0, 0, {400, 300, 400, 300}, {0, 0, 800, 600}, false},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << "x" << c.height << (c.fullSize ? " full" : " fit"));
    const ViewerLayout layout = LayOut(Shown(c.width, c.height, c.fullSize));
    EXPECT_EQ(layout.displayWidth, c.displayWidth);
    EXPECT_EQ(layout.displayHeight, c.displayHeight);
    EXPECT_EQ(layout.image, c.image);
    EXPECT_EQ(layout.canvas, c.canvas);
    EXPECT_EQ(layout.pannable, c.pannable);
    // Without zoom even a pannable picture starts at its top left corner.
    EXPECT_EQ(layout.scrollX, 0);
    EXPECT_EQ(layout.scrollY, 0);
  }
}

// CanZoomIn judges the current factor, not the next one: 3.129 may still grow, and the resulting
// 4.16 may not.
TEST(ViewerLayout, ZoomFactorsRunInSinglePrecision) {
  std::vector<float> factors;
  float zoom = 1.0f;
  while (CanZoomIn(zoom)) factors.push_back(zoom = ZoomedIn(zoom));
  // Must stop the test on a mismatch, because the loop below indexes the five expected values by
  // the size of factors.
  ASSERT_EQ(factors.size(), 5u);
  const float expected[] = {1.33f, 1.7689f, 2.352637f, 3.129007f, 4.161580f};
  for (size_t i = 0; i < factors.size(); ++i) EXPECT_NEAR(factors[i], expected[i], 1e-6f) << i;
  EXPECT_FALSE(CanZoomIn(factors.back()));
  // One step out after one step in is exactly 1 again.
  EXPECT_EQ(ZoomedOut(ZoomedIn(1.0f)), 1.0f);
}

// The limit applies to both sides of the displayed rectangle: 42 - 10 = 32 pixels may still
// shrink, while 31 in either direction may not, however long the other side is.
TEST(ViewerLayout, ZoomOutStopsUnderThirtyTwoPixels) {
  EXPECT_TRUE(CanZoomOut({10, 10, 42, 42}));
  EXPECT_FALSE(CanZoomOut({10, 10, 41, 500}));
  EXPECT_FALSE(CanZoomOut({10, 10, 500, 41}));
}

// Although the request asks for a fitted view, the factor applies to the picture's own 3000x2000
// and not to its fitted size.
TEST(ViewerLayout, ZoomIsRelativeToTheOwnSizeAndTruncates) {
  LayoutRequest request = Shown(3000, 2000, false);
  request.zoomed = true;
  request.zoom = ZoomedIn(1.0f);
  request.zoomingIn = true;
  const ViewerLayout layout = LayOut(request);
  EXPECT_EQ(layout.displayWidth, 3990);
  EXPECT_EQ(layout.displayHeight, 2660);
  // From no offset, the first step in centres the picture.
  EXPECT_EQ(layout.scrollX, (3990 - 800) / 2);
  // Keeping the centre point from offset 0 would give 300 * 1.33 - 300 = 99 here, so the first
  // step needs its own rule to arrive at 1030.
  EXPECT_EQ(layout.scrollY, (2660 - 600) / 2);
  EXPECT_TRUE(layout.pannable);
}

// The canvas point under the middle of the screen is scaled by the ratio of the two factors, then
// half the screen is subtracted again.
TEST(ViewerLayout, ZoomStepsKeepTheScreenCentreInPlace) {
  LayoutRequest in = Shown(2000, 1000, true);
  in.zoomed = true;
  in.zoom = ZoomedIn(1.0f);
  in.zoomingIn = true;
  in.scrollX = 100;  // the canvas point 500 is under the centre
  in.scrollY = 200;
  ViewerLayout layout = LayOut(in);
  EXPECT_EQ(layout.scrollX, 265);  // trunc((100 + 400) * 1.33 - 400)
  EXPECT_EQ(layout.scrollY, 365);  // trunc((200 + 300) * 1.33 - 300)

  // Zooming out brings it back, and an axis that now fits gets 0.
  LayoutRequest out = in;
  // The ratio is now 1 / 1.33. The product 665 * 0.75188 has to reach 500, because truncating
  // anything just below it would give 99.
  out.zoom = 1.0f;
  out.zoomingIn = false;
  out.scrollX = layout.scrollX;
  out.scrollY = layout.scrollY;
  out.imageHeight = 500;
  layout = LayOut(out);
  EXPECT_EQ(layout.scrollX, 100);  // trunc((265 + 400) * 0.7518796992481203 - 400)
  EXPECT_EQ(layout.scrollY, 0);
}

// The centre rule alone gives (1860 + 400) / 1.33 - 400 = 1299, which would show 99 columns past
// the 2000-wide canvas, so the offset is cut to 1200.
TEST(ViewerLayout, ZoomingOutNeverShowsPastTheCanvas) {
  LayoutRequest out = Shown(2000, 600, true);
  out.zoomed = true;
  out.zoom = 1.0f;
  out.zoomingIn = false;
  out.scrollX = 1860;  // the far right of a 2660-wide canvas
  const ViewerLayout layout = LayOut(out);
  EXPECT_EQ(layout.displayWidth, 2000);
  EXPECT_EQ(layout.scrollX, 2000 - 800);
}

TEST(ViewerLayout, OnlyPointsStrictlyInsideAreOverThePicture) {
  const ViewRect image{10, 20, 110, 70};
  EXPECT_TRUE(IsInside(image, 11, 21));
  EXPECT_TRUE(IsInside(image, 109, 69));
  // Each point lies on one edge, left, right, top, bottom, and well inside on the other axis, so a
  // single comparison decides it.
  for (const auto& [x, y] : {std::pair{10, 40}, {110, 40}, {50, 20}, {50, 70}})
    EXPECT_FALSE(IsInside(image, x, y)) << x << "," << y;
}

// ScrollBy changes x and y in place and returns whether anything moved. The offsets can reach 850
// - 800 = 50 and 640 - 600 = 40, with steps of 30 across and 24 down.
TEST(ViewerLayout, ScrollStepsStopAtTheCanvasEdges) {
  const ViewRect canvas{0, 0, 850, 640};
  int x = 0, y = 0;
  EXPECT_FALSE(ScrollBy(ScrollDirection::Up, canvas, kScreen, x, y));
  EXPECT_FALSE(ScrollBy(ScrollDirection::Left, canvas, kScreen, x, y));
  EXPECT_TRUE(ScrollBy(ScrollDirection::Down, canvas, kScreen, x, y));
  EXPECT_EQ(y, 24);
  EXPECT_TRUE(ScrollBy(ScrollDirection::Down, canvas, kScreen, x, y));
  // A full step would reach 48; the shortened last step still counts as a move.
  EXPECT_EQ(y, 40);
  EXPECT_FALSE(ScrollBy(ScrollDirection::Down, canvas, kScreen, x, y));
  EXPECT_TRUE(ScrollBy(ScrollDirection::Right, canvas, kScreen, x, y));
  EXPECT_EQ(x, 30);
  EXPECT_TRUE(ScrollBy(ScrollDirection::Right, canvas, kScreen, x, y));
  EXPECT_EQ(x, 50);
  EXPECT_TRUE(ScrollBy(ScrollDirection::Left, canvas, kScreen, x, y));
  EXPECT_EQ(x, 20);
  EXPECT_TRUE(ScrollBy(ScrollDirection::Left, canvas, kScreen, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_TRUE(ScrollBy(ScrollDirection::Up, canvas, kScreen, x, y));
  EXPECT_EQ(y, 16);
}

// The arguments are offset, canvas length and screen length. With 1000 and 800 the range is 0 to
// 200; with equal lengths only 0 is left.
TEST(ViewerLayout, DragOffsetsStayOnTheCanvas) {
  EXPECT_EQ(ClampScroll(-5, 1000, 800), 0);
  EXPECT_EQ(ClampScroll(150, 1000, 800), 150);
  EXPECT_EQ(ClampScroll(250, 1000, 800), 200);
  EXPECT_EQ(ClampScroll(30, 800, 800), 0);
}

}  // namespace
