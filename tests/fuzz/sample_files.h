#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One small valid image file.
struct SampleFile {
  std::string name;  // unique, with the format's usual extension
  uint32_t type;     // ImageFormatType
  uint32_t width;    // of the first frame (GIF: the logical screen)
  uint32_t height;
  std::vector<uint8_t> bytes;
};

// Valid files of every format in the variants other programs write, so that
// parsers are exercised beyond what our own encoders produce: JPEG, PNG, TIFF
// and GIF written by libjpeg, libpng, libtiff and giflib (progressive and
// arithmetic JPEG, CMYK, interlaced and 16-bit PNG, tiled, planar, 16-bit,
// palette, CCITT and multi-page TIFF, animated and interlaced GIF), and BMP
// and PCX built after their format documents (every header version, bit
// fields, RLE8 and RLE4, OS/2, top-down; planar EGA, CGA, 8-bit with end
// palette, 24 and 32 bits, uncompressed). Deterministic; each file is a few
// kilobytes at most.
std::vector<SampleFile> MakeSampleFiles();

// A progressive JPEG of one flat grey, with full-size or halved chroma: its
// scans hold almost nothing, so their headers are most of the file.
std::vector<uint8_t> FlatProgressiveJpeg(uint32_t width, uint32_t height, bool fullChroma);
