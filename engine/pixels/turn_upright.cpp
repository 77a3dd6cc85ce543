#include "pixels/turn_upright.h"

#include "image/orientation.h"

bool TurnUpright(CxImage& image) {
  bool ok = true;
  switch (image.GetExifOrientation()) {
    case 2: ok = image.Mirror(); break;
    case 3: ok = image.Rotate180(); break;
    case 4: ok = image.Flip(); break;
    case 5: ok = image.RotateRight() && image.Mirror(); break;
    case 6: ok = image.RotateRight(); break;
    case 7: ok = image.RotateLeft() && image.Mirror(); break;
    case 8: ok = image.RotateLeft(); break;
    default: return true;
  }
  if (!ok) return false;
  if (OrientationSwapsSides(image.GetExifOrientation()))
    image.SetOriginalSize(image.GetOriginalHeight(), image.GetOriginalWidth());
  return true;
}
