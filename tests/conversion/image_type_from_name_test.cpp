#include <gtest/gtest.h>

#include "image_type_from_name.h"

namespace {

TEST(ImageTypeFromName, JudgesByTheLastLettersOnly) {
  struct Case {
    const char* name;
    ImageFormatType type;
  };
  const Case cases[] = {
      {"a.bmp", kFormatBmp},
      {"a.gif", kFormatGif},
      {"a.jpg", kFormatJpeg},
      {"photo.JPEG", kFormatJpeg},
      {"a.png", kFormatPng},
      {"a.tif", kFormatTiff},
      {"scan.TiFf", kFormatTiff},
      {"x.PCX", kFormatPcx},
      {"notbmp", kFormatBmp},          // no dot needed
      {"gif", kFormatGif},             // the ending alone
      {"/pictures/图片.Jpg", kFormatJpeg},  // a path, non-Latin name
      {"a.jpe", kFormatUnknown},
      {"b.ico", kFormatUnknown},
      {"a.jpg.txt", kFormatUnknown},
      {"a.png ", kFormatUnknown},      // a trailing blank is part of the name
      {"jpg.", kFormatUnknown},
      {"", kFormatUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageTypeFromName(c.name), c.type) << '"' << c.name << '"';
}

}  // namespace
