#include <gtest/gtest.h>

#include <vector>

#include "image/cx_image.h"
#include "libtiff_files.h"

namespace {

constexpr uint32_t kWidth = 69;  // leaves part of the last byte of each row unused

struct Case {
  const char* name;
  uint16_t photometric;
  uint16_t bits;
  uint16_t compression;
  uint8_t paddingInFile;  // the unused bits of each stored row
};

// Row bytes past the last pixel stay zero, as in a new image, whatever the
// file or the decoder leaves there: BMP, palette PNG and TIFF files store
// whole rows.
TEST(TiffCodec, LeavesTheRowPaddingZero) {
  const Case cases[] = {
      {"fax G4", PHOTOMETRIC_MINISWHITE, 1, COMPRESSION_CCITTFAX4, 0x00},
      {"min-is-white, inverted padding", PHOTOMETRIC_MINISWHITE, 1, COMPRESSION_NONE, 0x00},
      {"4-bit grey, padding set", PHOTOMETRIC_MINISBLACK, 4, COMPRESSION_NONE, 0xFF},
  };
  for (const Case& c : cases) {
    LibtiffPage page;
    page.width = kWidth;
    page.height = 5;
    page.photometric = c.photometric;
    page.samples = 1;
    page.bits = c.bits;
    page.compression = c.compression;
    page.pixels = [&c](uint16_t, uint32_t, uint32_t y, uint32_t count) {
      std::vector<uint8_t> row((count * c.bits + 7) / 8);
      for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>((i + y) * 37);
      const auto unused = static_cast<uint8_t>(0xFF >> (count * c.bits % 8));
      row.back() = static_cast<uint8_t>((row.back() & ~unused) | (c.paddingInFile & unused));
      return row;
    };
    const std::vector<uint8_t> bytes = WriteTiffWithLibtiff({page}, false);
    ASSERT_FALSE(bytes.empty()) << c.name;
    CxImage img;
    ASSERT_TRUE(img.Decode(bytes.data(), bytes.size(), kFormatTiff)) << c.name;
    const size_t usedBits = static_cast<size_t>(img.GetWidth()) * img.GetBpp();
    const auto unused = static_cast<uint8_t>(0xFF >> (usedBits % 8));
    for (uint32_t y = 0; y < img.GetHeight(); ++y) {
      const uint8_t* row = img.ScanLine(y);
      EXPECT_EQ(row[usedBits / 8] & unused, 0) << c.name << ", row " << y;
      for (size_t i = usedBits / 8 + 1; i < img.GetEffWidth(); ++i)
        EXPECT_EQ(row[i], 0) << c.name << ", row " << y << ", byte " << i;
    }
  }
}

}  // namespace
