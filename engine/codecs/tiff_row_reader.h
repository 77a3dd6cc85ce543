#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codecs/tiff_glue.h"
#include "codecs/tiff_reader.h"

// Colour channels plus alpha: the most planes the direct paths read.
constexpr uint16_t kMaxTiffPlanesRead = 4;

// Fails the handle with why; false.
bool RefuseTiff(TiffHandle& tiff, std::string why);

// Rows of the image decoded one band at a time (a strip, or a row of tiles),
// into one buffer of whole image rows per plane read.
class BandReader final {
 public:
  BandReader(TiffHandle& tiff, const TiffLayout& layout, uint16_t planes)
      : m_tiff(tiff),
        m_tif(tiff.Get()),
        m_width(layout.width),
        m_height(layout.height),
        m_planeCount(planes),
        m_tiled(TIFFIsTiled(m_tif) != 0),
        m_bitsPerPixel(static_cast<uint32_t>(layout.bitsPerSample) *
                       (layout.separatePlanes ? 1 : layout.samplesPerPixel)),
        m_rowBytes((static_cast<uint64_t>(layout.width) * m_bitsPerPixel + 7) / 8) {}

  bool Init() {
    if (static_cast<uint64_t>(TIFFScanlineSize64(m_tif)) != m_rowBytes)
      return RefuseTiff(m_tiff, "unexpected row size");
    if (m_tiled) {
      uint32_t tileLength = 0;
      TIFFGetField(m_tif, TIFFTAG_TILEWIDTH, &m_tileWidth);
      TIFFGetField(m_tif, TIFFTAG_TILELENGTH, &tileLength);
      // Tiles are copied into the rows at whole bytes.
      if (static_cast<uint64_t>(m_tileWidth) * m_bitsPerPixel % 8 != 0)
        return RefuseTiff(m_tiff, "tile width not a whole number of bytes");
      m_tileRowBytes = static_cast<uint64_t>(m_tileWidth) * m_bitsPerPixel / 8;
      m_tileBytes = m_tileRowBytes * tileLength;
      if (static_cast<uint64_t>(TIFFTileSize64(m_tif)) != m_tileBytes)
        return RefuseTiff(m_tiff, "unexpected tile size");
      m_tile = AllocateTiffBuffer<uint8_t>(m_tileBytes);
      if (!m_tile) return RefuseTiff(m_tiff, "out of memory");
      m_bandRows = std::min(tileLength, m_height);
    } else {
      uint32_t rowsPerStrip = 0;
      TIFFGetFieldDefaulted(m_tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
      m_bandRows = std::min(rowsPerStrip, m_height);
    }
    for (uint16_t p = 0; p < m_planeCount; ++p) {
      m_planes[p] = AllocateTiffBuffer<uint8_t>(m_rowBytes * m_bandRows);
      if (!m_planes[p]) return RefuseTiff(m_tiff, "out of memory");
    }
    return true;
  }

  // Decodes the band holding row y unless it is the one loaded.
  bool Ensure(uint32_t y) {
    if (m_loaded && y >= m_bandTop && y - m_bandTop < m_bandRows) return true;
    m_loaded = false;
    m_bandTop = y - y % m_bandRows;
    const uint32_t rows = std::min(m_bandRows, m_height - m_bandTop);
    for (uint16_t p = 0; p < m_planeCount; ++p)
      if (!(m_tiled ? LoadTiles(p, rows) : LoadStrip(p, rows))) return false;
    m_loaded = true;
    return true;
  }

  uint32_t BandRows() const { return m_bandRows; }

  // A row of the loaded band.
  const uint8_t* Row(uint16_t plane, uint32_t y) const {
    return m_planes[plane].get() + static_cast<size_t>(y - m_bandTop) * m_rowBytes;
  }

 private:
  bool LoadStrip(uint16_t plane, uint32_t rows) {
    const auto want = static_cast<tmsize_t>(m_rowBytes * rows);
    const uint32_t strip = TIFFComputeStrip(m_tif, m_bandTop, plane);
    return TIFFReadEncodedStrip(m_tif, strip, m_planes[plane].get(), want) == want ||
           RefuseTiff(m_tiff, "short strip");
  }

  bool LoadTiles(uint16_t plane, uint32_t rows) {
    uint8_t* band = m_planes[plane].get();
    for (uint64_t x = 0; x < m_width; x += m_tileWidth) {
      const uint32_t tile = TIFFComputeTile(m_tif, static_cast<uint32_t>(x), m_bandTop, 0, plane);
      if (TIFFReadEncodedTile(m_tif, tile, m_tile.get(), static_cast<tmsize_t>(m_tileBytes)) !=
          static_cast<tmsize_t>(m_tileBytes))
        return RefuseTiff(m_tiff, "short tile");
      const uint64_t offset = x * m_bitsPerPixel / 8;
      const auto bytes = static_cast<size_t>(std::min(m_tileRowBytes, m_rowBytes - offset));
      for (uint32_t r = 0; r < rows; ++r)
        std::memcpy(band + r * m_rowBytes + offset, m_tile.get() + r * m_tileRowBytes, bytes);
    }
    return true;
  }

  TiffHandle& m_tiff;
  TIFF* m_tif;
  uint32_t m_width;
  uint32_t m_height;
  uint16_t m_planeCount;
  bool m_tiled;
  uint32_t m_bitsPerPixel;  // of one plane
  uint64_t m_rowBytes;      // of one plane
  uint32_t m_bandRows = 0;
  uint32_t m_tileWidth = 0;
  uint64_t m_tileRowBytes = 0;
  uint64_t m_tileBytes = 0;
  uint32_t m_bandTop = 0;
  bool m_loaded = false;
  std::unique_ptr<uint8_t[]> m_planes[kMaxTiffPlanesRead];
  std::unique_ptr<uint8_t[]> m_tile;
};

// The rows of a directory whose layout is read directly (Palette, Grey or
// Rgb), in the engine image's row format at layout.bpp, read top to bottom
// a band at a time: the frame decoder's rows and the row decoder's.
class TiffRowReader {
 public:
  TiffRowReader(TiffHandle& tiff, const TiffLayout& layout);
  // Allocates the band; false through the handle.
  bool Init();
  // Row y into out (and its alpha into alphaOut, with an alpha sample);
  // false through the handle.
  bool Read(uint32_t y, uint8_t* out, uint8_t* alphaOut);
  // The rows of one band, which the reader holds decoded.
  uint32_t BandRows() const { return m_bands.BandRows(); }

 private:
  const TiffLayout& m_layout;
  bool m_indexed;
  uint16_t m_planes;
  BandReader m_bands;
  std::vector<uint8_t> m_narrow[kMaxTiffPlanesRead];  // 16-bit rows narrowed to 8 bits
};

// The bytes a TiffRowReader of the layout holds: its band of rows in every
// plane read, and a tile.
uint64_t TiffBandBytes(TiffHandle& tiff, const TiffLayout& layout);
