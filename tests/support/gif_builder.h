#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes GIF data block by block, so tests can have exactly the extensions,
// frame rectangles and damage they need. Image data is LZW-coded with 8-bit
// codes only (a clear code every few pixels), which every decoder reads.
class GifBuilder {
 public:
  // The global colour table's four entries.
  static constexpr uint8_t kRed = 0;
  static constexpr uint8_t kGreen = 1;
  static constexpr uint8_t kBlue = 2;
  static constexpr uint8_t kWhite = 3;
  // Red, green and blue of entry i.
  static const uint8_t kPalette[4][3];

  // Header and logical screen; with a global colour table unless told not to.
  explicit GifBuilder(uint16_t width, uint16_t height, const char* version = "GIF89a",
                      bool globalTable = true);

  // GIF89a section 23: delay in hundredths, disposal method, transparent
  // index (-1: none).
  GifBuilder& Control(uint16_t delay, uint8_t disposal, int transparent = -1);
  GifBuilder& Comment(const std::string& text);
  GifBuilder& Loops(uint16_t loops);  // NETSCAPE2.0 application extension
  GifBuilder& PlainText(const std::string& text);
  // An image descriptor and its data: one index per pixel, row by row.
  GifBuilder& Image(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                    const std::vector<uint8_t>& indices);
  // A frame of one colour.
  GifBuilder& Fill(uint16_t left, uint16_t top, uint16_t width, uint16_t height, uint8_t index);
  GifBuilder& Raw(const std::vector<uint8_t>& bytes);
  GifBuilder& Trailer();

  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};
