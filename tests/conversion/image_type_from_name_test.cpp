/*
 * Checks that the format is taken from the last letters of a name, in upper or lower case and even
 * without a dot, and that other endings, .jpe among them, give the unknown type.
 */
#include <gtest/gtest.h>

#include "image_type_from_name.h"

TEST(ImageTypeFromName, LooksAtTheEndingOnly) {
  struct Case {
    const char* name;
    ImageFormatType type;
  };
  const Case cases[] = {
      {"photo.JPEG", kFormatJpeg},
      {"scan.TiFf", kFormatTiff},
      {"x.PCX", kFormatPcx},
      {"a.jpe", kFormatUnknown},
      {"b.ico", kFormatUnknown},
      {"notbmp", kFormatBmp},
      {"c.Gif", kFormatGif},
      {"d.png", kFormatPng},
      {"e.tif", kFormatTiff},
      {"jpg", kFormatJpeg},
      {"pg", kFormatUnknown},
      {"", kFormatUnknown},
      {"/dir.png/file", kFormatUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageTypeFromName(c.name), c.type) << c.name;
}
