#include <gtest/gtest.h>

#include <set>

#include "fuzz_input.h"
#include "image/cx_image.h"
#include "sample_files.h"

// The samples seed the fuzzers and the hostile corpus, so each must be what
// it claims: a valid file of its type that decodes at its size. Every
// decoder entry point must agree with itself on it, for each selector, and
// so must the metadata read and write.
TEST(SampleFiles, EachDecodesAtItsSize) {
  const std::vector<SampleFile> samples = MakeSampleFiles();
  std::set<uint32_t> types;
  std::set<std::string> names;
  for (const SampleFile& s : samples) {
    SCOPED_TRACE(s.name);
    EXPECT_TRUE(names.insert(s.name).second) << "name used twice";
    types.insert(s.type);
    CxImage image;
    ASSERT_TRUE(image.Decode(s.bytes.data(), s.bytes.size(), kFormatUnknown))
        << image.GetLastError();
    EXPECT_EQ(image.GetType(), s.type);
    if (s.type != kFormatGif) {
      EXPECT_EQ(image.GetWidth(), s.width);
      EXPECT_EQ(image.GetHeight(), s.height);
    }
    for (uint8_t selector : {0, 1, 2, 4, 15}) {
      std::vector<uint8_t> input{selector};
      input.insert(input.end(), s.bytes.begin(), s.bytes.end());
      const char* why = CheckFuzzInput(input.data(), input.size(), s.type);
      EXPECT_EQ(why, nullptr) << "selector " << int{selector} << ": " << why;
      if (selector < 3) {
        why = CheckMetadataInput(input.data(), input.size());
        EXPECT_EQ(why, nullptr) << "metadata, selector " << int{selector} << ": " << why;
      }
    }
  }
  EXPECT_EQ(types.size(), 10u) << "every format has samples";
}
