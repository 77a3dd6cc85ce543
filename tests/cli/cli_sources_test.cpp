/*
 * Checks how a list of files and folders is expanded into the images to convert, using real folder
 * trees in a temporary folder. The result holds two parallel lists, the paths and the folder each
 * one is mirrored into, plus the folders that could not be read. The tests cover order, links,
 * missing permissions, large trees and names that are not UTF-8.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "cli_sources.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The content is a single letter, so files named as images here are picked by their names and not
// by what they hold.
void Touch(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << "x";
}

}  // namespace

TEST(ExpandSources, MirrorsEachFolderTreeUnderTheFoldersOwnName) {
  TempDir dir;
  for (const char* name : {"x/b.png", "x/a.jpg", "x/notes.txt", "x/deep/a.jpg", "x/deep/er/c.gif",
                           "x/empty/.keep", "y/a.jpg", "one.bmp"})
    Touch(dir.File(name));
  const std::string x = dir.File("x"), y = dir.File("y");

  // Each folder's files first, then its subfolders in byte order, depth first;
  // a file given by itself goes straight into the destination.
  const SourceList tree = ExpandSources({x + "/", dir.File("one.bmp"), y + "/."}, true);
  EXPECT_EQ(tree.paths,
            (std::vector<std::string>{x + "/a.jpg", x + "/b.png", x + "/deep/a.jpg",
                                      x + "/deep/er/c.gif", dir.File("one.bmp"), y + "/./a.jpg"}));
  // Entry i belongs to path i. The spellings "x/" and "y/." still mirror as "x" and "y", and the
  // empty entry is the file given by itself.
  EXPECT_EQ(tree.mirrorFolders,
            (std::vector<std::string>{"x", "x", "x/deep", "x/deep/er", "", "y"}));
  EXPECT_TRUE(tree.unreadableFolders.empty());

  // Without recursion a folder adds its own files, and nothing is mirrored.
  const SourceList flat = ExpandSources({x}, false);
  EXPECT_EQ(flat.paths, (std::vector<std::string>{x + "/a.jpg", x + "/b.png"}));
  EXPECT_EQ(flat.mirrorFolders, (std::vector<std::string>{"", ""}));
}

TEST(ExpandSources, LinksThatLoopOrRepeatAFolderAreWalkedOnce) {
  TempDir dir;
  Touch(dir.File("x/a.jpg"));
  Touch(dir.File("x/sub/b.jpg"));
  fs::create_directory_symlink(".", dir.File("x/self"));
  // Leads from x/sub to the temporary folder, which contains x again, so following it blindly
  // would never end.
  fs::create_directory_symlink("../..", dir.File("x/sub/up"));
  fs::create_directory_symlink("sub", dir.File("x/alias"));  // walked before sub: it stands for it
  const SourceList s = ExpandSources({dir.File("x")}, true);
  EXPECT_EQ(s.paths, (std::vector<std::string>{dir.File("x/a.jpg"), dir.File("x/alias/b.jpg")}));
  EXPECT_TRUE(s.unreadableFolders.empty());
}

TEST(ExpandSources, AnUnreadableFolderIsReportedOnceAndTheRestIsWalked) {
  TempDir dir;
  Touch(dir.File("x/a.jpg"));
  Touch(dir.File("x/locked/b.jpg"));
  Touch(dir.File("x/open/c.jpg"));
  fs::permissions(dir.File("x/locked"), fs::perms::none);
  // Root reads every folder: the walk runs as nobody there.
  const ChildResult run = RunInChild(
      [&] {
        // The group is dropped first, since after setuid the process may no longer change it.
        // Doing this in a child leaves the test process's own rights untouched.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
        // The locked folder is reached twice, through x and by itself, yet must be reported once.
        const SourceList s = ExpandSources({dir.File("x"), dir.File("x/locked")}, true);
        for (const std::string& p : s.paths) std::printf("file %s\n", p.c_str());
        for (const std::string& f : s.unreadableFolders) std::printf("unreadable %s\n", f.c_str());
        return 0;
      },
      ChildLimits{});
  ASSERT_TRUE(run.Exited(0)) << run.Describe();
  const std::string locked = dir.File("x/locked");
  EXPECT_EQ(run.output, "file " + dir.File("x/a.jpg") + "\nfile " + dir.File("x/open/c.jpg") +
                            "\nunreadable " + locked + ": Permission denied\n");
}

TEST(ExpandSources, AHundredThousandFilesInADeepTree) {
  TempDir dir;
  // 100 folders of 1000 files, each folder inside the one before.
  std::string folder = dir.Path();
  for (int f = 0; f < 100; ++f) {
    folder += "/d";
    fs::create_directory(folder);
    for (int i = 0; i < 1000; ++i) {
      char name[32];
      // Three padded digits cover 000 to 999, so byte order and number order agree.
      std::snprintf(name, sizeof name, "/%03d.jpg", i);
      std::ofstream(folder + name);
    }
  }
  const SourceList s = ExpandSources({dir.File("d")}, true);
  ASSERT_EQ(s.paths.size(), 100000u);
  EXPECT_EQ(s.paths.front(), dir.File("d/000.jpg"));
  // The first folder's files fill indexes 0 to 999, so index 1000 opens the folder below it.
  EXPECT_EQ(s.paths[1000], dir.File("d/d/000.jpg"));
  EXPECT_EQ(s.paths.back(), folder + "/999.jpg");
  // 100 names of one letter joined by 99 slashes make 199 characters.
  EXPECT_EQ(s.mirrorFolders.back().size(), 100u * 2 - 1);  // "d/d/.../d"
}

TEST(ExpandSources, NamesThatAreNotUtf8StayByteForByte) {
  TempDir dir;
  // The byte 0xff never occurs in valid UTF-8, so a conversion to text and back would damage this
  // name.
  const std::string folder = dir.File("d\xff");
  const std::string file = folder + "/caf\xe9.jpg";
  Touch(file);
  const SourceList s = ExpandSources({folder}, true);
  EXPECT_EQ(s.paths, std::vector<std::string>{file});
  EXPECT_EQ(s.mirrorFolders, std::vector<std::string>{"d\xff"});
}
