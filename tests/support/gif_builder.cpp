/*
 * Assembles a GIF by appending each block to one byte vector in call order, so the order of the
 * chained calls is the order in the file. The constructor writes the header first; the trailer
 * appears only when asked for. Variable-length payloads are split into sub-blocks, and pixel
 * indices first pass through a simple LZW coder that emits literals only. Sizes, indices and block
 * order are not checked.
 */
#include "gif_builder.h"

#include <cstring>

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Data sub-blocks of at most 255 bytes, then the zero-length terminator.
void PutSubBlocks(std::vector<uint8_t>& out, const std::vector<uint8_t>& data) {
  // For example, 600 bytes become blocks of 255, 255 and 90; empty data leaves just the
  // terminator.
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
}

// LZW with a minimum code size of 8: 9-bit codes, a clear code before every
// 200 literals so the code size never grows, and the end code.
std::vector<uint8_t> Lzw(const std::vector<uint8_t>& indices) {
  constexpr uint32_t kClear = 256;
  constexpr uint32_t kEnd = 257;
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  // Codes are packed from the low bit up. At most 7 bits wait between calls, so adding 9 never
  // exceeds 16 bits of the accumulator.
  const auto put = [&](uint32_t code) {
    bits |= code << count;
    count += 9;
    while (count >= 8) {
      out.push_back(static_cast<uint8_t>(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  };
  for (size_t i = 0; i < indices.size(); ++i) {
    // A decoder adds one table entry per literal after the first, from code 258 on. After 200
    // literals it has reached 456, still below 512, where codes would widen to 10 bits.
    if (i % 200 == 0) put(kClear);
    put(indices[i]);
  }
  put(kEnd);
  // The last partial byte is padded with zero bits.
  if (count > 0) out.push_back(static_cast<uint8_t>(bits & 0xFF));
  return out;
}

}  // namespace

const uint8_t GifBuilder::kPalette[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

GifBuilder::GifBuilder(uint16_t width, uint16_t height, const char* version, bool globalTable) {
  // The version is copied at its own length; the fields that follow sit at their standard offsets
  // only when it has six characters.
  m_bytes.assign(version, version + std::strlen(version));
  Put16(m_bytes, width);
  Put16(m_bytes, height);
  // Bit 7: global table; low three bits 1: 2^(1+1) = 4 entries.
  m_bytes.push_back(globalTable ? 0x81 : 0x00);
  m_bytes.push_back(0);  // background index
  m_bytes.push_back(0);  // aspect
  if (globalTable)
    for (const auto& rgb : kPalette) m_bytes.insert(m_bytes.end(), rgb, rgb + 3);
}

GifBuilder& GifBuilder::Control(uint16_t delay, uint8_t disposal, int transparent) {
  m_bytes.insert(m_bytes.end(), {0x21, 0xF9, 4});
  // Disposal goes in bits 2 to 4 and the transparency flag in bit 0: disposal 2 with a transparent
  // index gives 2 << 2 | 1 = 9.
  m_bytes.push_back(static_cast<uint8_t>((disposal & 7) << 2 | (transparent >= 0 ? 1 : 0)));
  Put16(m_bytes, delay);
  m_bytes.push_back(static_cast<uint8_t>(transparent >= 0 ? transparent : 0));
  m_bytes.push_back(0);
  return *this;
}

GifBuilder& GifBuilder::Comment(const std::string& text) {
  m_bytes.insert(m_bytes.end(), {0x21, 0xFE});
  PutSubBlocks(m_bytes, std::vector<uint8_t>(text.begin(), text.end()));
  return *this;
}

GifBuilder& GifBuilder::Loops(uint16_t loops) {
  m_bytes.insert(m_bytes.end(), {0x21, 0xFF, 11});
  const char* id = "NETSCAPE2.0";
  m_bytes.insert(m_bytes.end(), id, id + 11);
  // The count is stored low byte first after the sub-block's id 1, so 300 loops give the data 1,
  // 44, 1.
  PutSubBlocks(m_bytes, {1, static_cast<uint8_t>(loops & 0xFF), static_cast<uint8_t>(loops >> 8)});
  return *this;
}

GifBuilder& GifBuilder::PlainText(const std::string& text) {
  m_bytes.insert(m_bytes.end(), {0x21, 0x01, 12});
  // Grid position and size, cell size, colours.
  m_bytes.insert(m_bytes.end(), {0, 0, 0, 0, 8, 0, 8, 0, 8, 8, kWhite, kRed});
  PutSubBlocks(m_bytes, std::vector<uint8_t>(text.begin(), text.end()));
  return *this;
}

GifBuilder& GifBuilder::Image(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                              const std::vector<uint8_t>& indices) {
  m_bytes.push_back(0x2C);
  Put16(m_bytes, left);
  Put16(m_bytes, top);
  Put16(m_bytes, width);
  Put16(m_bytes, height);
  m_bytes.push_back(0);  // no local table, not interlaced
  m_bytes.push_back(8);  // LZW minimum code size
  PutSubBlocks(m_bytes, Lzw(indices));
  return *this;
}

GifBuilder& GifBuilder::Fill(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                             uint8_t index) {
  // The cast makes the product a size_t; two large 16-bit sides multiplied as int could overflow.
  return Image(left, top, width, height,
               std::vector<uint8_t>(static_cast<size_t>(width) * height, index));
}

GifBuilder& GifBuilder::Raw(const std::vector<uint8_t>& bytes) {
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
  return *this;
}

GifBuilder& GifBuilder::Trailer() {
  m_bytes.push_back(0x3B);
  return *this;
}
