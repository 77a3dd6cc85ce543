#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/cx_image.h"

class CxImageGIF;

// Photo-like 24-bit content: a plasma fractal with fine noise and a few hard
// edges, deterministic for a seed. Never flat colour, so codecs and filters
// are exercised as by real photographs.
CxImage MakePlasma(uint32_t width, uint32_t height, uint32_t seed = 1);

// A palette image of the given depth (1, 4 or 8) with a non-grey palette of
// paletteSize entries (0: 2^bpp) and a pattern that uses every entry.
CxImage MakePaletteImage(uint32_t width, uint32_t height, uint32_t bpp, uint32_t seed = 1,
                         uint32_t paletteSize = 0);

// An 8-bit grey image with a grey palette.
CxImage MakeGreyImage(uint32_t width, uint32_t height, uint32_t seed = 1);

// A 24-bit grey ramp from black at the left to white at the right.
CxImage MakeGreyRamp(uint32_t width, uint32_t height);

// One colour everywhere: 24-bit, or a palette of that one colour (bpp 1, 4
// or 8).
CxImage MakeSolidImage(uint32_t width, uint32_t height, RgbQuad colour, uint32_t bpp = 24);

// Same size and same colour (and alpha) at every pixel. On a difference,
// *why tells the first one.
bool SamePixels(const CxImage& a, const CxImage& b, std::string* why = nullptr);

// Largest difference of any colour component between two images of one size
// (255 when the sizes differ).
int MaxColourDifference(const CxImage& a, const CxImage& b);

// Peak signal-to-noise ratio in dB over the colour components (infinity for
// equal images, 0 when the sizes differ).
double Psnr(const CxImage& a, const CxImage& b);

// Decodes from memory (kFormatUnknown: by the first bytes); an invalid
// image on failure.
CxImage DecodeFromBytes(const std::vector<uint8_t>& bytes, uint32_t type = kFormatUnknown);
// Encodes into memory; empty on failure.
std::vector<uint8_t> EncodeToBytes(const CxImage& image, uint32_t type);
// Encodes into memory and decodes again; an invalid image on failure.
CxImage RoundTrip(const CxImage& image, uint32_t type);

// The frames encoded by the codec as one animated GIF, each with a local
// colour table or as the codec chooses; empty on failure.
std::vector<uint8_t> EncodeAnimation(CxImageGIF& codec, std::vector<CxImage>& frames,
                                     bool localTables);
