#pragma once

#include <cstdint>
#include <vector>

#include "codecs/tiff_glue.h"
#include "image/cx_image.h"

// How the pixels of a TIFF directory become an engine image.
struct TiffLayout {
  enum class Kind {
    Palette,       // palette colour, 1/2/4/8 bits
    Grey,          // min-is-black or min-is-white, 1/2/4/8/16 bits, optional alpha
    Rgb,           // RGB (or JPEG-compressed YCbCr), 8/16 bits, optional alpha
    RgbaFallback,  // anything else libtiff can turn into RGBA
  };
  Kind kind = Kind::Rgb;
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bitsPerSample = 0;
  uint16_t samplesPerPixel = 0;
  bool separatePlanes = false;
  bool minIsWhite = false;
  uint16_t alpha = 0;  // EXTRASAMPLE_ASSOCALPHA or EXTRASAMPLE_UNASSALPHA; 0: none
  uint32_t bpp = 0;    // depth of the engine image
};

// Counts the directories of the file and reads the layout of the first one,
// libtiff set up to decode it (YCbCr JPEG is asked for as RGB). Fails through
// the handle for what the decoder cannot deliver, sizes beyond the pixel
// limit included.
bool OpenFirstTiffDirectory(TiffHandle& tiff, TiffLayout& layout, int32_t& frames);

// The orientation tag of the current directory (TIFF 6.0, section 8); 1 when
// it has none.
uint8_t DirectoryOrientation(TiffHandle& tiff);

// The grey palette of a grey directory of that many bits a sample.
std::vector<RgbQuad> TiffGreyRamp(uint16_t bits);
// Gives a decoded image the directory's facts: the pages of the file, the
// orientation tag and the colour profile.
void SetTiffFacts(TiffHandle& tiff, int32_t frames, CxImage& image);
