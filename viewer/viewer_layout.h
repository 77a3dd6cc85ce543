#pragma once

// The viewer's layout arithmetic, apart from any window: where a picture of
// a given size lies on the canvas, how far the canvas is panned, and how the
// zoom, the scroll keys and a drag move that. All sizes are device pixels.
//
// The canvas is as large as the displayed picture and at least as large as
// the screen in each direction; a picture smaller than the screen lies
// centred on it. The window shows the part of the canvas that begins at the
// pan offset.

// A rectangle as the window system gives it: right and bottom lie just past
// the last pixel.
struct ViewRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

struct ScreenSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// How the picture is to be shown.
struct LayoutRequest {
  int imageWidth = 0;  // the picture's own size
  int imageHeight = 0;
  ScreenSize screen;
  bool zoomed = false;  // zoom is in force and overrides the size mode
  float zoom = 1.0f;
  bool fullSize = true;  // actual size; false: shrink to fit the screen
  bool zoomingIn = false;
  int scrollX = 0;  // the pan offset before this layout
  int scrollY = 0;
};

struct ViewerLayout {
  int displayWidth = 0;
  int displayHeight = 0;
  ViewRect image;   // where the picture is drawn on the canvas
  ViewRect canvas;  // (0, 0, canvas width, canvas height)
  int scrollX = 0;
  int scrollY = 0;
  bool pannable = false;  // the canvas is wider or taller than the screen
};

// The size a picture is shown at when it is fitted to the screen: its own
// size when it fits, else shrunk with its aspect ratio kept until it does.
// Fitting never enlarges.
ScreenSize FitSize(int imageWidth, int imageHeight, ScreenSize screen);

// The displayed size, canvas, picture rectangle and pan offsets. A zoom step
// keeps the canvas point under the screen's centre there; offsets never let
// the visible part run past the canvas.
ViewerLayout LayOut(const LayoutRequest& request);

// Zoom steps: each multiplies the factor by 1.33 or by its inverse, the
// result kept in single precision. No step in follows the one that passes
// 4.0 (1.33, 1.7689, 2.352637, 3.129007, 4.161580); no step out while the
// displayed picture is narrower or lower than 32 pixels.
inline constexpr double kZoomInFactor = 1.33;
inline constexpr double kZoomOutFactor = 0.7518796992481203;
bool CanZoomIn(float zoom);
bool CanZoomOut(const ViewRect& displayedImage);
float ZoomedIn(float zoom);
float ZoomedOut(float zoom);

// True when the point lies strictly inside the rectangle: a point on an edge
// is outside.
bool IsInside(const ViewRect& rect, int x, int y);

// The pan offset kept within the canvas: not below 0, and not so far that
// the visible part would run past the canvas.
int ClampScroll(int scroll, int canvasSize, int screenSize);

// One step of the scroll keys: 24 pixels up or down, 30 left or right,
// never past the canvas. Directions: 0 up, 1 left, 2 down, 3 right.
enum class ScrollDirection { Up = 0, Left = 1, Down = 2, Right = 3 };
inline constexpr int kScrollStepVertical = 24;
inline constexpr int kScrollStepHorizontal = 30;
// Moves the pan offsets over the canvas; false when nothing moved.
bool ScrollBy(ScrollDirection direction, const ViewRect& canvas, ScreenSize screen, int& scrollX,
              int& scrollY);
