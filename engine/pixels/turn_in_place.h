#pragma once

#include "image/cx_image.h"
#include "image/image_turn.h"

// Mirrors, flips or half-turns the pixels and the alpha plane where they
// lie, two rows at a time, so no second frame is built. Only for the turns
// that keep width and height (TurnSwapsSides false); may throw
// std::bad_alloc for the row buffers of packed pixels.
void TurnInPlace(CxImage& image, ImageTurn turn);
