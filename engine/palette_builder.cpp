/*
 * Gives an empty palette for any images and colour limit.
 */
#include "palette_builder.h"

#include "cx_image.h"

std::vector<RgbQuad> BuildPalette(const CxImage* const*, size_t, uint32_t) { return {}; }
