/*
 * Checks how file names and extensions map to image formats, and that the names used for
 * unfinished writes map to none. FormatTypeFromExt compares the extension as it stands, so "JPG"
 * is unknown, while ImageTypeFromName ignores case and looks at the last characters of the name.
 */
#include <gtest/gtest.h>

#include "codecs/format_names.h"
#include "paths.h"
#include "temporary_files.h"

TEST(FormatTypeFromExt, MapsExtensionsInOrder) {
  struct Case {
    const char* ext;
    ImageFormatType type;
  };
  const Case cases[] = {{"bmp", kFormatBmp},     {"jpg", kFormatJpeg},    {"jpeg", kFormatJpeg},
                        {"gif", kFormatGif},     {"png", kFormatPng},     {"tiff", kFormatTiff},
                        {"tif", kFormatTiff},    {"pcx", kFormatPcx},     {"", kFormatUnknown},
                        {"JPG", kFormatUnknown}, {"jpe", kFormatUnknown}, {"ico", kFormatUnknown}};
  for (const Case& c : cases) EXPECT_EQ(FormatTypeFromExt(c.ext), c.type) << c.ext;
}

TEST(ImageTypeFromName, LooksAtTheEndingOnly) {
  struct Case {
    const char* name;
    ImageFormatType type;
  };
  // "notbmp" and a bare "jpg" count as images because no dot is required; "/dir.png/file" does
  // not, as the extension sits in the folder part.
  const Case cases[] = {
      {"photo.JPEG", kFormatJpeg}, {"图片.JPG", kFormatJpeg},
      {"scan.TiFf", kFormatTiff},  {"x.PCX", kFormatPcx},
      {"a.jpe", kFormatUnknown},   {"b.ico", kFormatUnknown},
      {"notbmp", kFormatBmp},      {"c.Gif", kFormatGif},
      {"d.png", kFormatPng},       {"e.tif", kFormatTiff},
      {"jpg", kFormatJpeg},        {"pg", kFormatUnknown},
      {"", kFormatUnknown},        {"/dir.png/file", kFormatUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageTypeFromName(c.name), c.type) << c.name;
}

// The temporaries of writes in progress never show up as images in a folder,
// whatever the target's name, even one cut to fit the longest name.
TEST(ImageTypeFromName, TakesNoTemporaryForAnImage) {
  // 250 + 5 = 255 bytes, already the longest name accepted below, so the temporary name has to
  // drop part of it to make room for its own additions.
  const std::string longName = std::string(250, 'n') + ".jpeg";
  for (const std::string& target :
       {std::string("/out/a.jpg"), std::string("/out/B.PNG"), std::string("/out/c.tiff"),
        std::string("/out/gif"), "/out/" + longName}) {
    const std::string temporary = TemporaryPathFor(target);
    const std::string name = paths::FileName(temporary);
    EXPECT_EQ(paths::Folder(temporary), "/out");
    EXPECT_EQ(name[0], '.') << name;
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(ImageTypeFromName(name), kFormatUnknown) << name;
  }
}
