#pragma once

// Writing the fields of hand-made files: integers appended or stored in
// either byte order, and samples packed into rows. Little-endian fields are
// stored in place with StoreLe16 and StoreLe32.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_order.h"

using Bytes = std::vector<uint8_t>;

inline void PutLe16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutLe32(Bytes& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}
inline void PutBe16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
inline void PutBe32(Bytes& out, uint32_t v) {
  PutBe16(out, v >> 16);
  PutBe16(out, v & 0xFFFF);
}
inline void StoreBe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void StoreBe32(uint8_t* p, uint32_t v) {
  StoreBe16(p, v >> 16);
  StoreBe16(p + 2, v & 0xFFFF);
}

// Values of `bits` each, as image files store them: below 8 bits several to
// a byte, the first in the highest bits; from 8 bits on bits / 8 bytes a
// value in the given byte order.
Bytes PackSamples(const std::vector<uint32_t>& values, uint32_t bits,
                  std::endian order = std::endian::big);
