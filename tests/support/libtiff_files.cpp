/*
 * Gives libtiff a byte vector in place of a file and writes test pages through it. The static
 * callbacks get the object back as their handle and share its bytes and one position, as a real
 * file would. For each page the tags are set first, then the pixels are fetched from the page's
 * callback in tiles, rows or strips, and the directory is written last. Errors gather as text, and
 * any text at all makes the writer return an empty file.
 */
#include "libtiff_files.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

LibtiffMemoryFile::LibtiffMemoryFile(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

// Rewinds but keeps the bytes and earlier errors, so an object that was written can be opened
// again for reading.
TIFF* LibtiffMemoryFile::Open(const char* mode) {
  m_pos = 0;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  // Both handlers return 1, which tells libtiff the message is dealt with and keeps its global
  // handlers from printing it.
  TIFFOpenOptionsSetErrorHandlerExtR(options, Error, this);
  TIFFOpenOptionsSetWarningHandlerExtR(
      options, [](TIFF*, void*, const char*, const char*, va_list) { return 1; }, nullptr);
  TIFF* tif =
      TIFFClientOpenExt("memory", mode, this, Read, Write, Seek, Close, Size, Map, Unmap, options);
  TIFFOpenOptionsFree(options);
  return tif;
}

tmsize_t LibtiffMemoryFile::Read(thandle_t h, void* buffer, tmsize_t size) {
  auto* m = static_cast<LibtiffMemoryFile*>(h);
  // Reads what is left at most: at position 8 of 10 bytes, a request for 4 gives 2. A position
  // past the end gives 0 instead of a wrapped difference.
  const auto n = static_cast<size_t>(
      std::min<uint64_t>(static_cast<uint64_t>(size),
                         m->m_pos < m->m_bytes.size() ? m->m_bytes.size() - m->m_pos : 0));
  std::memcpy(buffer, m->m_bytes.data() + m->m_pos, n);
  m->m_pos += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t LibtiffMemoryFile::Write(thandle_t h, void* buffer, tmsize_t size) {
  auto* m = static_cast<LibtiffMemoryFile*>(h);
  const auto n = static_cast<size_t>(size);
  // Grows only when the write passes the end, so patching an earlier offset keeps what follows. A
  // gap left by a seek is filled with zeros.
  if (m->m_pos + n > m->m_bytes.size()) m->m_bytes.resize(m->m_pos + n);
  std::memcpy(m->m_bytes.data() + m->m_pos, buffer, n);
  m->m_pos += n;
  return size;
}

toff_t LibtiffMemoryFile::Seek(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<LibtiffMemoryFile*>(h);
  const uint64_t base = whence == SEEK_CUR ? m->m_pos : whence == SEEK_END ? m->m_bytes.size() : 0;
  // toff_t is unsigned, so a negative offset arrives wrapped and the addition wraps it back: 10
  // plus -4 is 6. Seeking past the end does not grow the file; only Write does.
  m->m_pos = base + offset;
  return m->m_pos;
}

// Nothing to release: the bytes stay for Contents() after TIFFClose.
int LibtiffMemoryFile::Close(thandle_t) { return 0; }

toff_t LibtiffMemoryFile::Size(thandle_t h) {
  return static_cast<LibtiffMemoryFile*>(h)->m_bytes.size();
}

// 0 says that mapping is not possible, so libtiff goes through Read.
int LibtiffMemoryFile::Map(thandle_t, void**, toff_t*) { return 0; }

void LibtiffMemoryFile::Unmap(thandle_t, void*, toff_t) {}

int LibtiffMemoryFile::Error(TIFF*, void* user, const char* module, const char* format,
                             va_list args) {
  char text[512];
  // Cuts a message at 511 characters and its closing zero.
  std::vsnprintf(text, sizeof text, format, args);
  std::string& errors = static_cast<LibtiffMemoryFile*>(user)->m_errors;
  if (!errors.empty()) errors += "; ";
  errors += std::string(module ? module : "") + ": " + text;
  return 1;
}

namespace {

// The order matters. Setting the compression registers the codec's own tags, so the predictor and
// the JPEG settings come after it. The colour map's length comes from the bits per sample: 8 bits
// need 256 entries in each of the three vectors.
void SetTags(TIFF* tif, const LibtiffPage& p) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
  if (p.photometricTag) TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, p.planar);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
  if (p.predictor) TIFFSetField(tif, TIFFTAG_PREDICTOR, p.predictor);
  if (p.extraSample) TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &p.extraSample);
  if (p.inkSet) TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
  if (p.compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, p.jpegQuality);
    // Lets the codec take RGB samples and convert them to YCbCr itself.
    if (p.photometric == PHOTOMETRIC_YCBCR)
      TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  if (p.photometric == PHOTOMETRIC_PALETTE)
    TIFFSetField(tif, TIFFTAG_COLORMAP, p.red.data(), p.green.data(), p.blue.data());
  if (p.tileWidth) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tileWidth);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tileLength);
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.rowsPerStrip);
  }
}

// The rows [top, end) of one plane from x0, count pixels wide, one after
// another.
std::vector<uint8_t> Block(const LibtiffPage& p, uint16_t plane, uint32_t x0, uint32_t count,
                           uint32_t top, uint32_t end) {
  std::vector<uint8_t> block;
  for (uint32_t y = top; y < end; ++y) {
    const std::vector<uint8_t> row = p.pixels(plane, x0, y, count);
    block.insert(block.end(), row.begin(), row.end());
  }
  return block;
}

void WritePixels(TIFF* tif, const LibtiffPage& p) {
  // Contiguous pages hold all samples in one plane, so the loop runs once.
  const uint16_t planes = p.planar == PLANARCONFIG_SEPARATE ? p.samples : 1;
  for (uint16_t plane = 0; plane < planes; ++plane) {
    if (p.tileWidth) {
      for (uint32_t ty = 0; ty < p.height; ty += p.tileLength)
        for (uint32_t tx = 0; tx < p.width; tx += p.tileWidth) {
          // Tiles are always whole: a page 10 pixels wide with 16-pixel tiles asks for 16 pixels a
          // row.
          std::vector<uint8_t> tile = Block(p, plane, tx, p.tileWidth, ty, ty + p.tileLength);
          TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, tx, ty, 0, plane), tile.data(),
                               static_cast<tmsize_t>(tile.size()));
        }
    } else if (p.rowByRow) {
      for (uint32_t y = 0; y < p.height; ++y) {
        std::vector<uint8_t> row = p.pixels(plane, 0, y, p.width);
        TIFFWriteScanline(tif, row.data(), y, plane);
      }
    } else {
      for (uint32_t top = 0; top < p.height; top += p.rowsPerStrip) {
        // The last strip ends at the image: 20 rows in strips of 7 start at 0, 7 and 14, and the
        // last has 6 rows.
        std::vector<uint8_t> strip =
            Block(p, plane, 0, p.width, top, std::min(top + p.rowsPerStrip, p.height));
        TIFFWriteEncodedStrip(tif, TIFFComputeStrip(tif, top, plane), strip.data(),
                              static_cast<tmsize_t>(strip.size()));
      }
    }
  }
}

}  // namespace

std::vector<uint8_t> WriteTiffWithLibtiff(const std::vector<LibtiffPage>& pages, bool bigEndian,
                                          std::string* errors) {
  LibtiffMemoryFile file;
  // Here b and l choose big-endian and little-endian; b does not mean binary.
  TIFF* tif = file.Open(bigEndian ? "wb" : "wl");
  if (tif) {
    for (const LibtiffPage& page : pages) {
      SetTags(tif, page);
      WritePixels(tif, page);
      // Ends this page and starts an empty directory, so no tag carries over to the next one.
      TIFFWriteDirectory(tif);
    }
    // Closing flushes what is pending, so Errors() and Contents() are read only afterwards. The
    // write calls' own results are not looked at; a failure counts through the error text.
    TIFFClose(tif);
  }
  if (errors) *errors = tif ? file.Errors() : "libtiff cannot open a file in memory";
  return tif && file.Errors().empty() ? file.Contents() : std::vector<uint8_t>();
}
