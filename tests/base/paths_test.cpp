/*
 * Pins down how the path helpers split, join and trim paths, mostly as plain text; only the
 * existence checks touch the disk, inside a temporary folder.
 */
#include <gtest/gtest.h>

#include "paths.h"
#include "temp_dir.h"

// The last dot is taken even when it belongs to a folder name, so callers can get an extension
// that contains a separator.
TEST(Paths, ExtensionIsTheTextAfterTheLastDot) {
  EXPECT_EQ(paths::Extension("/a/b/photo.JPG"), "JPG");
  EXPECT_EQ(paths::Extension("/a/b.c/photo"), "c/photo");  // searched over the whole path
  EXPECT_EQ(paths::Extension("/a/b/photo"), "");
  EXPECT_EQ(paths::Extension("name."), "");
}

TEST(Paths, StripTrailingSeparatorsKeepsTheRoot) {
  EXPECT_EQ(paths::StripTrailingSeparators("/home/u///"), "/home/u");
  EXPECT_EQ(paths::StripTrailingSeparators("/"), "/");
  EXPECT_EQ(paths::StripTrailingSeparators("//"), "/");
  EXPECT_EQ(paths::StripTrailingSeparators(""), "");
}

// A separator already at the end is reused, and an empty folder adds none, so the name stays
// relative.
TEST(Paths, JoinAddsOneNativeSeparator) {
  EXPECT_EQ(paths::Join("/out", "a.png"), std::string("/out") + paths::NativeSeparator() + "a.png");
  EXPECT_EQ(paths::Join("/out/", "a.png"), "/out/a.png");
  EXPECT_EQ(paths::Join("", "a.png"), "a.png");
}

TEST(Paths, FileNameAndFolder) {
  EXPECT_EQ(paths::FileName("/a/b/c.gif"), "c.gif");
  EXPECT_EQ(paths::Folder("/a/b/c.gif"), "/a/b");
  EXPECT_EQ(paths::FileName("c.gif"), "c.gif");
  EXPECT_EQ(paths::Folder("c.gif"), "");
#ifndef _WIN32
  EXPECT_EQ(paths::FileName("/a/back\\slash.png"), "back\\slash.png");  // "\" is part of a name
#endif
}

TEST(Paths, ExistsForFilesAndFolders) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("f.bin"), {1}));
  EXPECT_TRUE(paths::Exists(dir.File("f.bin")));
  EXPECT_TRUE(paths::Exists(dir.Path()));
  EXPECT_TRUE(paths::IsDirectory(dir.Path()));
  EXPECT_FALSE(paths::IsDirectory(dir.File("f.bin")));
  EXPECT_FALSE(paths::Exists(dir.File("none")));
  // An empty path counts as absent rather than as the current folder.
  EXPECT_FALSE(paths::Exists(""));
}
