/*
 * Turns an image as its EXIF orientation asks, then swaps the recorded original width and height
 * if the turn swaps sides.
 */
#include "pixels/turn_upright.h"

#include "image/image_turn.h"
#include "image/orientation.h"

bool TurnUpright(CxImage& image) {
  const uint8_t orientation = image.GetExifOrientation();
  if (orientation == kOrientationNormal) return true;
  if (!image.Turn(UprightTurn(orientation))) return false;
  if (OrientationSwapsSides(orientation))
    image.SetOriginalSize(image.GetOriginalHeight(), image.GetOriginalWidth());
  return true;
}
