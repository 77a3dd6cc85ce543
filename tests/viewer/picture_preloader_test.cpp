// The preloader: pictures decoded ahead are what a decode now would give,
// files changed meanwhile are decoded again, and the cache keeps its budget.
#include <gtest/gtest.h>

#include <filesystem>

#include "picture_preloader.h"
#include "temp_dir.h"
#include "viewer_files.h"
#include "viewer_fixture.h"

namespace {

constexpr size_t kPictureBytes = 64 * 48 * 4;

class PreloaderTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, uint32_t seed = 1) {
    return WritePicture(dir.File(name), 64, 48, kFormatPng, seed);
  }
  static std::shared_ptr<const ViewerPicture> Decoded(const std::string& path) {
    return std::make_shared<const ViewerPicture>(DecodeViewerPicture(path, {}));
  }
  TempDir dir;
};

TEST_F(PreloaderTest, APreloadedPictureIsAFreshDecode) {
  const std::string a = Write("a.png"), b = Write("b.png", 2);
  PicturePreloader preloader;
  preloader.Preload({a, b}, {});
  preloader.WaitUntilIdle();
  EXPECT_EQ(preloader.CachedBytes(), 2 * kPictureBytes);
  const auto taken = preloader.Take(b, StampSource(b), {});
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->pixels, DecodeViewerPicture(b, {}).pixels);
  // A whole decode serves a fitted view too.
  PictureRequest fitted;
  fitted.fitScreen = {32, 24};
  EXPECT_TRUE(preloader.Take(a, StampSource(a), fitted));
}

TEST_F(PreloaderTest, AFileChangedOnDiskIsNotTakenFromTheCache) {
  const std::string a = Write("a.png");
  PicturePreloader preloader;
  preloader.Preload({a}, {});
  preloader.WaitUntilIdle();
  ASSERT_FALSE(Write("a.png", 7).empty());
  EXPECT_FALSE(preloader.Take(a, StampSource(a), {}));
  // Asked again, it is decoded anew.
  preloader.Preload({a}, {});
  preloader.WaitUntilIdle();
  const auto again = preloader.Take(a, StampSource(a), {});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pixels, DecodeViewerPicture(a, {}).pixels);
}

TEST_F(PreloaderTest, TheCacheKeepsItsBudget) {
  const std::string a = Write("a.png"), b = Write("b.png", 2), c = Write("c.png", 3);
  PicturePreloader preloader(2 * kPictureBytes);
  preloader.SetShown(Decoded(a));
  preloader.Preload({b, c}, {});
  preloader.WaitUntilIdle();
  // The shown picture and the first preload fit; the second would not.
  EXPECT_EQ(preloader.CachedBytes(), 2 * kPictureBytes);
  EXPECT_TRUE(preloader.Take(b, StampSource(b), {}));
  EXPECT_FALSE(preloader.Take(c, StampSource(c), {}));

  // Moving on to b: a is no longer wanted and makes room for c.
  preloader.SetShown(preloader.Take(b, StampSource(b), {}));
  preloader.Preload({c}, {});
  preloader.WaitUntilIdle();
  EXPECT_TRUE(preloader.Take(c, StampSource(c), {}));
  EXPECT_FALSE(preloader.Take(a, StampSource(a), {}));
  EXPECT_EQ(preloader.CachedBytes(), 2 * kPictureBytes);
}

TEST_F(PreloaderTest, TheShownPictureIsKeptEvenOverTheBudget) {
  const std::string a = Write("a.png"), b = Write("b.png", 2);
  PicturePreloader preloader(kPictureBytes / 2);
  preloader.SetShown(Decoded(a));
  preloader.Preload({b}, {});
  preloader.WaitUntilIdle();
  EXPECT_EQ(preloader.CachedBytes(), kPictureBytes);
  EXPECT_TRUE(preloader.Take(a, StampSource(a), {}));
  EXPECT_FALSE(preloader.Take(b, StampSource(b), {}));
}

TEST_F(PreloaderTest, AReleasedFileIsNeitherQueuedNorKept) {
  const std::string a = Write("a.png"), b = Write("b.png", 2);
  PicturePreloader preloader;
  preloader.Preload({a, b}, {});
  preloader.Release(a);  // queued, or in progress and waited for
  preloader.WaitUntilIdle();
  EXPECT_FALSE(preloader.Take(a, StampSource(a), {}));
  EXPECT_TRUE(preloader.Take(b, StampSource(b), {}));
  preloader.Release(b);
  EXPECT_EQ(preloader.CachedBytes(), 0u);
}

// The viewer shows the picture its preloader made, without decoding again.
using ViewerPreloadTest = ViewerTest;

TEST_F(ViewerPreloadTest, TheNextPictureComesFromThePreloader) {
  for (const char* name : {"a.png", "b.png", "c.png"}) Add(name, 64, 48, kFormatPng);
  Open(ViewerMode::FolderList, 1);
  viewer->Preloader().WaitUntilIdle();
  const auto ahead = viewer->Preloader().Take(paths[2], StampSource(paths[2]), {});
  const auto behind = viewer->Preloader().Take(paths[0], StampSource(paths[0]), {});
  ASSERT_TRUE(ahead);
  ASSERT_TRUE(behind);
  viewer->ShowNext();
  EXPECT_EQ(viewer->Picture(), ahead);
  // Going on from the last picture, Space reaches the first: it is preloaded.
  viewer->Preloader().WaitUntilIdle();
  Press(Qt::Key_Space);
  EXPECT_EQ(viewer->Picture(), behind);
}

}  // namespace
