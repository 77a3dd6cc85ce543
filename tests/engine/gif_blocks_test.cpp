/*
 * Walks the block structure of GIF data without decoding pixels, and checks which byte ranges
 * become frames. GifBuilder assembles files block by block, so a test can note the size between
 * calls and knows where each frame starts and ends. A GifBlockWalker over those bytes counts
 * frames with CountFrames and cuts them out with ExtractFrame; the two must agree, and both must
 * stop at damaged or cut blocks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/gif_blocks.h"
#include "gif_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Slice(const Bytes& bytes, size_t from, size_t to) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

// The limit of 1048576 lies far above the handful of frames these tests build, so it does not cap
// the count.
int CountAll(const Bytes& bytes) {
  GifBlockWalker walker(bytes.data(), bytes.size());
  return walker.CountFrames(1 << 20);
}

int ExtractAll(const Bytes& bytes) {
  GifBlockWalker walker(bytes.data(), bytes.size());
  GifFrameBlock frame;
  // Each successful call moves the walker on by one frame and fills the same GifFrameBlock again;
  // false ends the walk.
  int n = 0;
  while (walker.ExtractFrame(frame)) ++n;
  return n;
}

}  // namespace

TEST(GifBlocks, SignatureIsGifWithVersion87aOr89a) {
  const struct {
    std::string text;
    bool gif;
  } cases[] = {{"GIF89a", true}, {"GIF87a", true}, {"GIF88a", false}, {"gif89a", false},
               {"GIF89", false}, {"GIF8", false},  {"", false},       {"GIF89a\x01", true}};
  // The last case has a byte after the signature and still counts as a GIF, so the length need not
  // be exactly six.
  for (const auto& c : cases) {
    const Bytes bytes(c.text.begin(), c.text.end());
    EXPECT_EQ(HasGifSignature(bytes.data(), bytes.size()), c.gif) << c.text;
  }
}

// Each frame is cut out with the header, screen and global table of the
// file, its own blocks from its graphic control extension on, and a
// trailer; extensions before that extension are not part of it.
TEST(GifBlocks, FramesAreCutOutWithTheirOwnBlocks) {
  GifBuilder gif(8, 6);
  // No block has been added yet, so this size marks the end of header, screen and global table,
  // the part each cut-out frame repeats.
  const size_t header = gif.Bytes().size();
  gif.Loops(0).Comment("before");
  const size_t frame0 = gif.Bytes().size();
  gif.Control(7, 2).Fill(1, 2, 3, 4, GifBuilder::kGreen);
  const size_t frame1 = gif.Bytes().size();
  // This comment sits between the control extension and the image, so it belongs to the frame,
  // unlike the one written before frame 0.
  gif.Control(300, 3, 1).Comment("inside").Fill(0, 0, 8, 6, GifBuilder::kBlue);
  const size_t frame2 = gif.Bytes().size();
  // Without a control extension the delay is expected as -1, which sets it apart from a stored
  // delay of 0, and the disposal as 0.
  gif.Fill(5, 1, 2, 2, GifBuilder::kRed);
  const size_t frame3 = gif.Bytes().size();
  // A plain text block counts as a frame although it has no image; its position and size are
  // expected as 0.
  gif.PlainText("text");
  const size_t end = gif.Bytes().size();
  gif.Trailer();
  const Bytes& bytes = gif.Bytes();

  struct Expected {
    size_t from, to;
    bool hasImage;
    int32_t left, top, width, height, delay, disposal;
  };
  const Expected expected[] = {
      {frame0, frame1, true, 1, 2, 3, 4, 7, 2},
      {frame1, frame2, true, 0, 0, 8, 6, 300, 3},
      {frame2, frame3, true, 5, 1, 2, 2, -1, 0},
      {frame3, end, false, 0, 0, 0, 0, -1, 0},
  };
  GifBlockWalker walker(bytes.data(), bytes.size());
  EXPECT_EQ(walker.ScreenWidth(), 8u);
  EXPECT_EQ(walker.ScreenHeight(), 6u);
  EXPECT_EQ(walker.HeaderBytes(), header);
  GifFrameBlock frame;
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.from);
    ASSERT_TRUE(walker.ExtractFrame(frame));
    Bytes standAlone = Slice(bytes, 0, header);
    const Bytes own = Slice(bytes, e.from, e.to);
    standAlone.insert(standAlone.end(), own.begin(), own.end());
    // The trailer byte. In the source file it follows only the last block, so the other frames
    // need one added to end properly.
    standAlone.push_back(0x3B);
    EXPECT_EQ(frame.bytes, standAlone);
    EXPECT_EQ(frame.hasImage, e.hasImage);
    EXPECT_EQ(frame.left, e.left);
    EXPECT_EQ(frame.top, e.top);
    EXPECT_EQ(frame.width, e.width);
    EXPECT_EQ(frame.height, e.height);
    EXPECT_EQ(frame.delay, e.delay);
    EXPECT_EQ(frame.disposal, e.disposal);
    if (e.hasImage) {
      EXPECT_EQ(frame.bytes[frame.descriptorOffset], 0x2C);
    }
  }
  EXPECT_FALSE(walker.ExtractFrame(frame));
  // CountFrames gives the full 4 even after extraction has run to the end, and its argument caps
  // the result.
  EXPECT_EQ(walker.CountFrames(100), 4);
  EXPECT_EQ(walker.CountFrames(2), 2);
}

TEST(GifBlocks, PlacingAFrameAtTheOriginRewritesScreenAndOffsets) {
  GifBuilder gif(100, 90);
  gif.Control(5, 0).Fill(40, 30, 3, 2, GifBuilder::kRed).Trailer();
  GifBlockWalker walker(gif.Bytes().data(), gif.Bytes().size());
  GifFrameBlock frame;
  ASSERT_TRUE(walker.ExtractFrame(frame));
  const Bytes before = frame.bytes;
  PlaceFrameAtOrigin(frame);
  // Walking the rewritten bytes again shows that they still form a readable file and not just that
  // four numbers changed.
  GifBlockWalker placed(frame.bytes.data(), frame.bytes.size());
  EXPECT_EQ(placed.ScreenWidth(), 3u);
  EXPECT_EQ(placed.ScreenHeight(), 2u);
  GifFrameBlock again;
  ASSERT_TRUE(placed.ExtractFrame(again));
  EXPECT_EQ(again.left, 0);
  EXPECT_EQ(again.top, 0);
  EXPECT_EQ(again.width, 3);
  EXPECT_EQ(again.delay, 5);
  // Nothing else changes.
  size_t changed = 0;
  for (size_t i = 0; i < before.size(); ++i) changed += before[i] != frame.bytes[i];
  // Screen width and height and the frame's left and top take two bytes each, 8 in all. The values
  // here are below 256, so their high bytes stay 0 and fewer than 8 differ.
  EXPECT_LE(changed, 8u);
  EXPECT_EQ(before.size(), frame.bytes.size());
}

// Cut anywhere, a file gives exactly the frames that lie wholly before the
// cut, and the walk never reads past the end (checked by the sanitizers:
// each prefix is a buffer of its own).
TEST(GifBlocks, ATruncatedFileGivesTheFramesBeforeTheCut) {
  GifBuilder gif(16, 16);
  gif.Comment("c").Loops(3);
  std::vector<size_t> frameEnds;
  for (int i = 0; i < 3; ++i) {
    gif.Control(10, 1).Fill(0, 0, 16, 16, static_cast<uint8_t>(i));
    frameEnds.push_back(gif.Bytes().size());
  }
  gif.Trailer();
  const Bytes& whole = gif.Bytes();
  // Runs up to and including the full size, so the empty file and the uncut one are covered as
  // well.
  for (size_t n = 0; n <= whole.size(); ++n) {
    const Bytes prefix = Slice(whole, 0, n);
    int complete = 0;
    // The comparison adds 0 or 1. A cut exactly at a frame's end still counts that frame, as the
    // trailer is not needed to complete it.
    for (size_t e : frameEnds) complete += e <= n;
    ASSERT_EQ(CountAll(prefix), complete) << n;
    ASSERT_EQ(ExtractAll(prefix), complete) << n;
  }
}

TEST(GifBlocks, MalformedBlocksEndTheWalk) {
  // One complete frame without a trailer. The tails below are appended to it, so the walk must
  // report this frame and then stop at the tail.
  const Bytes good = GifBuilder(4, 4).Control(10, 0).Fill(0, 0, 4, 4, 1).Bytes();
  const auto after = [&good](const Bytes& tail) {
    Bytes b = good;
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  // An image descriptor claiming a 768-byte local table that is not there.
  const Bytes localTable = {0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0x87, 8, 1, 0, 0};
  // In the packed byte 0x87 of localTable the top bit announces a local table, and the low three
  // bits, 7, give 2^(7 + 1) = 256 entries of 3 bytes. The slices at the end of the list cut into
  // the screen or the global table instead, so not even the first frame is reached.
  const struct {
    const char* name;
    Bytes bytes;
    int frames;
  } cases[] = {
      {"trailer", after({0x3B, 0x2C}), 1},
      {"unknown block", after({0x99}), 1},
      {"unknown extension label", after({0x21, 0x02, 0}), 1},
      {"introducer as the last byte", after({0x21}), 1},
      {"descriptor cut before its packed field", after({0x2C, 0, 0, 0, 0, 4, 0}), 1},
      {"local table past the end", after(localTable), 1},
      {"sub-block length past the end", after({0x21, 0xFE, 200, 'a', 'b'}), 1},
      {"chain without its terminator", after({0x21, 0xFE, 1, 'a'}), 1},
      {"control extension cut short", after({0x21, 0xF9, 4, 0, 10}), 1},
      {"control extension then trailer", after({0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x3B}), 1},
      {"screen only", Slice(good, 0, 13), 0},
      {"global table cut", Slice(good, 0, 20), 0},
      {"shorter than the screen", Slice(good, 0, 12), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountAll(c.bytes), c.frames) << c.name;
    EXPECT_EQ(ExtractAll(c.bytes), c.frames) << c.name;
  }
}
