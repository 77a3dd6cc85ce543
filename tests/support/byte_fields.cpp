/*
 * Packs sample values into the bytes of hand-made image rows.
 */
#include "byte_fields.h"

Bytes PackSamples(const std::vector<uint32_t>& values, uint32_t bits, std::endian order) {
  if (bits >= 8) {
    const uint32_t width = bits / 8;
    Bytes out;
    out.reserve(values.size() * width);
    for (uint32_t v : values)
      for (uint32_t b = 0; b < width; ++b)
        out.push_back(
            static_cast<uint8_t>(v >> (8 * (order == std::endian::big ? width - 1 - b : b))));
    return out;
  }
  Bytes out((values.size() * bits + 7) / 8, 0);
  for (size_t i = 0; i < values.size(); ++i) {
    const size_t bit = i * bits;
    // The mask drops excess high bits. With 4 bits, 0xA and 0x5 shift by 4 and 0 and give 0xA5.
    // Widths of 1, 2 and 4 keep each sample within one byte.
    out[bit / 8] |= static_cast<uint8_t>((values[i] & ((1u << bits) - 1)) << (8 - bits - bit % 8));
  }
  return out;
}
