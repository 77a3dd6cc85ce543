#pragma once

// TIFF files as other programs write them, and their tags as libtiff reads
// them: libtiff over a file in memory.

#include <tiffio.h>

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A TIFF file in memory for libtiff to read or write. libtiff's errors are
// collected in Errors(), its warnings (such as on the legacy Deflate code)
// dropped.
class LibtiffMemoryFile {
 public:
  explicit LibtiffMemoryFile(std::vector<uint8_t> bytes = {});
  LibtiffMemoryFile(const LibtiffMemoryFile&) = delete;
  LibtiffMemoryFile& operator=(const LibtiffMemoryFile&) = delete;

  // libtiff's modes ("r", "wl", "wb", ...); null on failure. The caller
  // closes the handle (TIFFClose) before this object goes.
  TIFF* Open(const char* mode);

  const std::vector<uint8_t>& Contents() const { return m_bytes; }
  const std::string& Errors() const { return m_errors; }

 private:
  static tmsize_t Read(thandle_t h, void* buffer, tmsize_t size);
  static tmsize_t Write(thandle_t h, void* buffer, tmsize_t size);
  static toff_t Seek(thandle_t h, toff_t offset, int whence);
  static int Close(thandle_t);
  static toff_t Size(thandle_t h);
  static int Map(thandle_t, void**, toff_t*);
  static void Unmap(thandle_t, void*, toff_t);
  static int Error(TIFF*, void* user, const char* module, const char* format, va_list args);

  std::vector<uint8_t> m_bytes;
  uint64_t m_pos = 0;
  std::string m_errors;
};

// One page (image file directory) as libtiff writes it.
struct LibtiffPage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t photometric = PHOTOMETRIC_RGB;
  uint16_t samples = 3;  // an alpha sample included
  uint16_t bits = 8;
  uint16_t compression = COMPRESSION_NONE;
  uint16_t planar = PLANARCONFIG_CONTIG;
  uint16_t extraSample = 0;    // EXTRASAMPLE_* of the last sample; 0: none
  uint16_t predictor = 0;      // 0: no predictor tag
  bool inkSet = false;         // an InkSet tag saying CMYK
  bool photometricTag = true;  // false: none, as some writers leave it out
  int jpegQuality = 75;        // with JPEG compression (YCbCr pages are given as RGB)
  uint32_t rowsPerStrip = 7;   // odd, so that strips end off the usual block sizes
  bool rowByRow = false;       // strips written a row at a time, as streaming writers do
  uint32_t tileWidth = 0;      // 0: strips
  uint32_t tileLength = 0;
  std::vector<uint16_t> red = {}, green = {}, blue = {};  // the colour map of a palette page
  // The samples of `count` pixels from (x0, y) of one plane (all samples
  // when contiguous), packed as stored, 16-bit samples in the machine's
  // byte order. Tiles ask for pixels beyond the image's edges too.
  std::function<std::vector<uint8_t>(uint16_t plane, uint32_t x0, uint32_t y, uint32_t count)>
      pixels = {};
};

// The pages written in strips or tiles into one file; empty on an error,
// with libtiff's words in *errors.
std::vector<uint8_t> WriteTiffWithLibtiff(const std::vector<LibtiffPage>& pages, bool bigEndian,
                                          std::string* errors = nullptr);
