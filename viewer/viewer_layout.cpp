/*
 * Computes where a picture lies and how far it is panned, as pure functions of their arguments. A
 * layout first settles the displayed size from the zoom, the fit or the picture's own size, then
 * places it on each axis separately, and only then works out the pan offsets, which need the
 * finished canvas. The scroll step works on a finished layout's canvas and changes the caller's
 * offsets in place.
 */
#include "viewer_layout.h"

#include <algorithm>
#include <cmath>

namespace {

int Truncated(double value) { return static_cast<int>(std::trunc(value)); }

// The pan offset along one axis after a zoom step: the canvas point under
// the screen's centre stays there. An axis on which the picture fits keeps
// its offset when zooming in (it is 0 there) and gets 0 when zooming out.
int ZoomedScroll(int scroll, int displaySize, int screenSize, bool zoomingIn) {
  if (displaySize <= screenSize) return zoomingIn ? scroll : 0;
  const int half = screenSize / 2;
  if (zoomingIn) {
    // With no offset yet, the view starts at the middle of the picture. A picture 900 wide on a
    // screen of 1000 grows to 1197 and gets offset 98; the formula below would give 165, because
    // it takes the old canvas to have scaled from its origin, without the margins.
    if (scroll <= 0) return (displaySize - screenSize) / 2;
    // The centre point is scaled and half a screen taken off again: offset 165 on a screen of 1000
    // gives 665 * 1.33 - 500, so 384.
    return Truncated((scroll + half) * kZoomInFactor - half);
  }
  return std::max(Truncated((scroll + half) * kZoomOutFactor - half), 0);
}

// Canvas extent and picture start along one axis.
void PlaceOnAxis(int displaySize, int screenSize, int& canvasSize, int& start) {
  // A picture 600 wide on a screen of 1000 starts at 200; an odd pixel left over goes to the right
  // or bottom margin.
  if (displaySize < screenSize) {
    canvasSize = screenSize;
    start = (screenSize - displaySize) / 2;
  } else {
    canvasSize = displaySize;
    start = 0;
  }
}

}  // namespace

ScreenSize FitSize(int imageWidth, int imageHeight, ScreenSize screen) {
  // The height test also guards the division below: a picture without height is returned as it is.
  if ((imageWidth <= screen.width && imageHeight <= screen.height) || imageHeight <= 0)
    return {imageWidth, imageHeight};
  const double ratio = static_cast<double>(imageWidth) / imageHeight;
  ScreenSize fitted{Truncated(screen.height * ratio), screen.height};
  // Filling the height comes first, and the width takes over when that is too wide: 3000 x 1000 on
  // 1920 x 1080 would be 3240 x 1080 and becomes 1920 x 640.
  if (fitted.width > screen.width) fitted = {screen.width, Truncated(screen.width / ratio)};
  return fitted;
}

ViewerLayout LayOut(const LayoutRequest& r) {
  ViewerLayout out;
  if (r.zoomed) {
    out.displayWidth = Truncated(static_cast<double>(r.imageWidth) * r.zoom);
    out.displayHeight = Truncated(static_cast<double>(r.imageHeight) * r.zoom);
  } else if (!r.fullSize) {
    const ScreenSize fitted = FitSize(r.imageWidth, r.imageHeight, r.screen);
    out.displayWidth = fitted.width;
    out.displayHeight = fitted.height;
  } else {
    out.displayWidth = r.imageWidth;
    out.displayHeight = r.imageHeight;
  }

  int canvasWidth = 0;
  int canvasHeight = 0;
  PlaceOnAxis(out.displayWidth, r.screen.width, canvasWidth, out.image.left);
  PlaceOnAxis(out.displayHeight, r.screen.height, canvasHeight, out.image.top);
  out.image.right = out.image.left + out.displayWidth;
  out.image.bottom = out.image.top + out.displayHeight;
  out.canvas = {0, 0, canvasWidth, canvasHeight};

  // Without a zoom the requested offsets are ignored and both stay 0, so the view begins at the
  // canvas's top left corner.
  if (r.zoomed) {
    // Kept within the canvas: a step out from far right or below would
    // otherwise show a strip past the canvas's end.
    out.scrollX =
        ClampScroll(ZoomedScroll(r.scrollX, out.displayWidth, r.screen.width, r.zoomingIn),
                    canvasWidth, r.screen.width);
    out.scrollY =
        ClampScroll(ZoomedScroll(r.scrollY, out.displayHeight, r.screen.height, r.zoomingIn),
                    canvasHeight, r.screen.height);
  }
  out.pannable = canvasWidth > r.screen.width || canvasHeight > r.screen.height;
  return out;
}

bool CanZoomIn(float zoom) { return zoom <= 4.0f; }

bool CanZoomOut(const ViewRect& displayedImage) {
  return displayedImage.Width() >= 32 && displayedImage.Height() >= 32;
}

float ZoomedIn(float zoom) { return static_cast<float>(zoom * kZoomInFactor); }

float ZoomedOut(float zoom) { return static_cast<float>(zoom * kZoomOutFactor); }

bool IsInside(const ViewRect& rect, int x, int y) {
  return rect.left < x && x < rect.right && rect.top < y && y < rect.bottom;
}

int ClampScroll(int scroll, int canvasSize, int screenSize) {
  // The inner max keeps the upper limit from going negative when the canvas is smaller than the
  // screen, so the result is never below 0.
  return std::min(std::max(scroll, 0), std::max(canvasSize - screenSize, 0));
}

bool ScrollBy(ScrollDirection direction, const ViewRect& canvas, ScreenSize screen, int& scrollX,
              int& scrollY) {
  // The largest offsets allowed; 0 or less means the axis has nothing to scroll. A last short step
  // still counts as a move: with a limit of 100, Down from 90 goes to 100 and returns true, and
  // the next one returns false.
  const int maxX = canvas.Width() - screen.width;
  const int maxY = canvas.Height() - screen.height;
  switch (direction) {
    case ScrollDirection::Up:
      if (scrollY <= 0) return false;
      scrollY = std::max(scrollY - kScrollStepVertical, 0);
      return true;
    case ScrollDirection::Left:
      if (scrollX <= 0) return false;
      scrollX = std::max(scrollX - kScrollStepHorizontal, 0);
      return true;
    case ScrollDirection::Down:
      if (scrollY >= maxY) return false;
      scrollY = std::min(scrollY + kScrollStepVertical, maxY);
      return true;
    case ScrollDirection::Right:
      if (scrollX >= maxX) return false;
      scrollX = std::min(scrollX + kScrollStepHorizontal, maxX);
      return true;
  }
  return false;
}
