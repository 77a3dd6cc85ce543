// JPEG decoding as rows: the frame decoder's set-up (jpeg_reader.h), with
// the scanlines read into a band of kJpegRowsPerCall rows as they are asked
// for.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "codecs/jpeg_codec.h"
#include "codecs/jpeg_reader.h"
#include "image/decoded_rows.h"

namespace {

// Holds one band of decoded rows and moves only forward. A pointer from Row points into that band,
// so its pixels last until a later call reads the next band.
class JpegRows final : public DecodedRows {
 public:
  // The base class reads the size through pixels before m_pixels takes it over, and m_rowBytes
  // must come after m_pixels. Rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120
  // bits, which gives 16 bytes.
  JpegRows(std::unique_ptr<JpegPixels> pixels, const CxImage& facts)
      : DecodedRows(facts, pixels->width, pixels->height),
        m_pixels(std::move(pixels)),
        m_rowBytes((static_cast<size_t>(Width()) * m_pixels->bpp + 31) / 32 * 4),
        m_band(m_rowBytes * kJpegRowsPerCall) {}

  const uint8_t* Row(uint32_t y) override {
    if (y >= Height()) return nullptr;
    if (!Failed() && y < m_bandFirst) Fail("JPEG: rows asked for out of order");
    while (!Failed() && y >= m_bandFirst + m_bandRows) ReadBand();
    // After a failure every valid y gets the same blank row, so a caller still has memory to read.
    if (Failed()) {
      std::memset(m_band.data(), 0, m_band.size());
      return m_band.data();
    }
    return m_band.data() + (y - m_bandFirst) * m_rowBytes;
  }
  const uint8_t* AlphaRow(uint32_t /*y*/) override { return nullptr; }
  // With 16 rows held from row 16, row 20 gives 12. A row outside the band gives 1, as does any
  // row before the first read.
  uint32_t RowsTogether(uint32_t y) const override {
    return y >= m_bandFirst && y < m_bandFirst + m_bandRows ? m_bandFirst + m_bandRows - y : 1;
  }

 private:
  void ReadBand() {
    JpegPixels& p = *m_pixels;
    if (!m_started) {
      m_started = true;
      if (!StartJpegPixels(p)) return Fail(JpegError(p));
    }
    // Steps past the previous band before its count is cleared; on the first call this adds 0.
    m_bandFirst += m_bandRows;
    const uint32_t count = std::min(kJpegRowsPerCall, Height() - m_bandFirst);
    JSAMPROW rows[kJpegRowsPerCall];
    for (uint32_t i = 0; i < count; ++i) rows[i] = m_band.data() + i * m_rowBytes;
    m_bandRows = 0;
    while (m_bandRows < count) {
      const JDIMENSION got = ReadJpegRows(p, rows + m_bandRows, count - m_bandRows);
      if (got == 0) return Fail(JpegError(p));
      m_bandRows += got;
    }
    // Only the band with the last row goes on to read the end marker, and only then is endedEarly
    // passed on.
    if (m_bandFirst + m_bandRows < Height()) return;
    if (!FinishJpegPixels(p)) return Fail(JpegError(p));
    SetIncomplete(p.d.source.endedEarly);
  }

  std::unique_ptr<JpegPixels> m_pixels;
  size_t m_rowBytes;
  std::vector<uint8_t> m_band;
  uint32_t m_bandFirst = 0;
  uint32_t m_bandRows = 0;
  bool m_started = false;
};

}  // namespace

std::unique_ptr<DecodedRows> DecodeJpegRows(CxFile& in, CxImage& facts,
                                            const DecodeRequest& request) {
  // On the heap, so that ownership can pass to JpegRows while the struct stays at its address.
  auto pixels = std::make_unique<JpegPixels>();
  std::string error;
  if (!PrepareJpegPixels(*pixels, in, request, error)) {
    facts.SetLastError(error);
    return nullptr;
  }
  // One pixel is enough, as this image only carries facts; the real size comes from pixels.
  if (!facts.Create(1, 1, pixels->bpp, kFormatJpeg)) return nullptr;
  SetJpegFacts(*pixels, facts);
  return std::make_unique<JpegRows>(std::move(pixels), facts);
}
