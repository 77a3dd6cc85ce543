/*
 * Picks single pixels out of a packed row, going by the depth and palette of Facts().
 */
#include "image/image_rows.h"

uint8_t ImageRows::IndexAt(const uint8_t* row, uint32_t x) const {
  switch (m_facts.GetBpp()) {
    case 8: return row[x];
    // The left pixel of a pair sits in the high half: byte 0xA3 gives 10 for x = 0 and 3 for x =
    // 1.
    case 4: return static_cast<uint8_t>((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
    case 1: return static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
    default: return 0;
  }
}

RgbQuad ImageRows::ColourAt(const uint8_t* row, const uint8_t* alphaRow, uint32_t x) const {
  RgbQuad c;
  if (m_facts.GetBpp() <= 8) {
    c = m_facts.GetPaletteColor(IndexAt(row, x));
  } else {
    const uint8_t* p = row + 3 * static_cast<size_t>(x);
    c = RgbQuad{p[0], p[1], p[2], 0};
  }
  c.rgbReserved = alphaRow ? alphaRow[x] : 255;
  return c;
}
