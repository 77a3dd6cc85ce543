/*
 * Feeds each .bin file of a folder of kept findings to CxImage::Decode and checks the outcome both
 * ways. The part of the file name before the first '-' picks the decoder, the first byte picks the
 * frame, and the remaining bytes are the input.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "cx_image.h"
#include "temp_dir.h"

// Every kept finding must decode as an error or as a consistent image, and
// never crash (the sanitizer build checks memory safety).
TEST(CorruptFiles, EveryKeptFindingFailsCleanly) {
  const std::map<std::string, uint32_t> types = {{"detect", 0}, {"bmp", 1}, {"gif", 2}, {"jpeg", 3},
                                                 {"png", 4},    {"tiff", 5}, {"pcx", 6}};
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QV_CORRUPT_DIR)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".bin") continue;
    const auto type = types.find(name.substr(0, name.find('-')));
    ASSERT_NE(type, types.end()) << name;
    const std::vector<uint8_t> bytes = ReadFileBytes(entry.path().string());
    ASSERT_FALSE(bytes.empty()) << name;
    CxImage image;
    // A first byte of 6 asks for frame 2. Only the bytes after it reach the decoder, so a one-byte
    // file decodes zero bytes.
    image.SetFrame(bytes[0] % 4);
    if (image.Decode(bytes.data() + 1, bytes.size() - 1, type->second)) {
      EXPECT_GT(image.GetWidth(), 0u) << name;
      EXPECT_NE(image.ScanLine(image.GetHeight() - 1), nullptr) << name;
    } else {
      EXPECT_FALSE(image.IsValid()) << name;
    }
    ++checked;
  }
  RecordProperty("files", checked);
}
