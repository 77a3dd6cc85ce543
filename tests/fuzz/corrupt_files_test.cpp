#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz_input.h"
#include "pixel_limit_guard.h"
#include "temp_dir.h"

// Every kept finding is checked as the fuzz target checked it when it was
// found: all decoder entry points fail cleanly or give a consistent image,
// and nothing crashes (the sanitizer build checks memory safety).
TEST(CorruptFiles, EveryKeptFindingFailsCleanly) {
  const PixelLimitGuard limit(kFuzzPixelLimit);
  const std::map<std::string, uint32_t> types = {
      {"detect", 0}, {"bmp", 1}, {"gif", 2}, {"jpeg", 3}, {"png", 4}, {"tiff", 5}, {"pcx", 6}};
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QV_CORRUPT_DIR)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".bin") continue;
    const FuzzCheck check = FindFuzzCheck(name.substr(0, name.find('-')));
    ASSERT_NE(check, nullptr) << name << ": no fuzz target of that name";
    const std::vector<uint8_t> bytes = ReadFileBytes(entry.path().string());
    ASSERT_FALSE(bytes.empty()) << name;
    const char* why = check(bytes.data(), bytes.size());
    EXPECT_EQ(why, nullptr) << name << ": " << why;
    ++checked;
  }
  RecordProperty("files", checked);
}
