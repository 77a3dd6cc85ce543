/*
 * Decodes GIF files built with giflib and checks pixels, palette entries and frame values against
 * the formulas the files were made from. A FixtureFile describes a file and WriteFixture turns it
 * into bytes. FixtureColour and FixtureIndex are used both while writing and while checking, so
 * the two sides must pass the same frame, table number and table size. The later tests alter valid
 * bytes or build tiny files by hand, to see damaged input refused and a file of many frames
 * handled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bad_input.h"
#include "codecs/codec.h"
#include "codecs/cx_image_gif.h"
#include "gif_frames.h"
#include "giflib_files.h"
#include "image/cx_image.h"
#include "qt_reference.h"

namespace {

// --- files other tools write: built with giflib directly ------------------------

struct FixtureFrame {
  // By default a frame fills the default 4 x 4 screen. The defaults of disposal, delay and
  // transIndex are also what the decoder must report for a frame without a control extension.
  uint16_t left = 0, top = 0, width = 4, height = 4;
  int localBits = 0;  // a local colour table of 2^localBits entries; 0: the global table
  bool interlaced = false;
  bool control = false;  // write a graphic control extension with the three below
  int disposal = 0;
  int delay = 0;
  int transIndex = -1;
};

struct FixtureFile {
  uint16_t width = 4, height = 4;
  int globalBits = 8;  // 0: no global table
  std::vector<std::string> comments;
  // -1 stands for no loop count in the file; 0 is a stored count and means endless looping.
  int loops = -1;
  const char* loopApplication = "NETSCAPE2.0";
  std::vector<FixtureFrame> frames;
};

// Table 0 is the global table, table i + 1 frame i's local one.
RgbQuad FixtureColour(int table, int i) {
  // Values wrap at 256. Green falls by one per entry, so the entries of one table all differ,
  // while the table number shifts red and blue: entry 2 of table 1 is (29, 253, 64).
  return RgbQuad{static_cast<uint8_t>(i * 13 + table * 3), static_cast<uint8_t>(255 - i),
                 static_cast<uint8_t>(i * 7 + table * 50), 0};
}

// A frame with a local table uses table frame + 1, the others table 0. Checks pass this number to
// FixtureColour, so it must match the numbering in WriteFixture.
int TableOf(const FixtureFile& file, int frame) {
  return file.frames[static_cast<size_t>(frame)].localBits ? frame + 1 : 0;
}

int TableBits(const FixtureFile& file, int frame) {
  const int local = file.frames[static_cast<size_t>(frame)].localBits;
  return local ? local : file.globalBits;
}

// The pattern changes with position and frame and stays below tableSize: frame 1 at (2, 3) with 8
// entries gives (6 + 15 + 1) % 8 = 6.
uint8_t FixtureIndex(int frame, uint32_t x, uint32_t y, int tableSize) {
  return static_cast<uint8_t>((x * 3 + y * 5 + static_cast<uint32_t>(frame)) % tableSize);
}

std::vector<RgbQuad> FixtureTable(int table, int bits) {
  std::vector<RgbQuad> colours;
  for (int i = 0; i < (1 << bits); ++i) colours.push_back(FixtureColour(table, i));
  return colours;
}

std::vector<uint8_t> WriteFixture(const FixtureFile& file) {
  GiflibFile gif{
      .width = file.width,
      .height = file.height,
      .globalTable = file.globalBits ? FixtureTable(0, file.globalBits) : std::vector<RgbQuad>(),
      .loops = file.loops,
      .loopApplication = file.loopApplication,
      .comments = file.comments};
  for (size_t i = 0; i < file.frames.size(); ++i) {
    const FixtureFrame& f = file.frames[i];
    const int frame = static_cast<int>(i);
    GiflibFrame out{
        .left = f.left,
        .top = f.top,
        .width = f.width,
        .height = f.height,
        .localTable = f.localBits ? FixtureTable(frame + 1, f.localBits) : std::vector<RgbQuad>(),
        .interlaced = f.interlaced,
        .control = f.control,
        .disposal = f.disposal,
        .delay = f.delay,
        .transIndex = f.transIndex};
    // Indices are taken modulo the size of the table the frame really uses, so each one has a
    // colour; a check that passes another size would expect other pixels.
    const int tableSize = 1 << TableBits(file, frame);
    for (uint32_t y = 0; y < f.height; ++y)
      for (uint32_t x = 0; x < f.width; ++x)
        out.indices.push_back(FixtureIndex(frame, x, y, tableSize));
    gif.frames.push_back(std::move(out));
  }
  std::vector<uint8_t> bytes = WriteGifWithGiflib(gif);
  // A failed write is reported here, but the empty vector is still returned and the calling test
  // goes on with it.
  EXPECT_FALSE(bytes.empty());
  return bytes;
}

// Rewrites a file's global table to its first 2^bits entries (0: no table at
// all), leaving the LZW data as it is, so pixels may use indices beyond the
// table or a frame may have no table.
std::vector<uint8_t> ShrinkGlobalTable(std::vector<uint8_t> bytes, int bits) {
  // The signature and the screen descriptor take 13 bytes, and the top bit of byte 10 says that a
  // global table follows them. Without one there is nothing to shrink, and the result is empty.
  if (bytes.size() < 13 || !(bytes[10] & 0x80)) return {};
  // The low three bits n stand for 2^(n + 1) entries of 3 bytes: n = 7 gives 3 << 8 = 768. Keeping
  // 5 bits leaves 3 << 5 = 96 bytes.
  const size_t oldSize = 3u << ((bytes[10] & 0x07) + 1);
  const size_t keep = bits ? 3u << bits : 0;
  bytes.erase(bytes.begin() + 13 + static_cast<long>(keep),
              bytes.begin() + 13 + static_cast<long>(oldSize));
  // The size field must match the bytes left, or the blocks after the table would be looked for in
  // the wrong place; 5 bits are stored as 4. With no table the top bit is cleared.
  bytes[10] = bits ? static_cast<uint8_t>((bytes[10] & 0xF8) | (bits - 1))
                   : static_cast<uint8_t>(bytes[10] & 0x7F);
  return bytes;
}

// An animation with every feature the decoder reads: global and local tables
// (a 3-bit one among them), offsets, an interlaced frame, disposal methods,
// a transparent index, a frame without a control extension, a comment and a
// loop count. Frame 0 covers the screen, so other decoders agree on it.
FixtureFile AnimationFixture() {
  FixtureFile f;
  f.width = 20;
  f.height = 16;
  f.comments = {"first comment", "second comment"};
  f.loops = 3;
  const FixtureFrame full{.width = 20, .height = 16, .control = true, .disposal = 1, .delay = 10};
  // Three bits are not a depth the decoded image can have: it must come out with 4 bits per pixel
  // and still only 8 colours.
  const FixtureFrame threeBit{.left = 3,
                              .top = 2,
                              .width = 5,
                              .height = 3,
                              .localBits = 3,
                              .control = true,
                              .disposal = 2,
                              .transIndex = 2};
  const FixtureFrame interlaced{.left = 1,
                                .width = 7,
                                .height = 13,
                                .interlaced = true,
                                .control = true,
                                .disposal = 3,
                                .delay = 250};
  // A single pixel in the bottom right corner: 19 + 1 and 15 + 1 just reach the 20 x 16 screen.
  const FixtureFrame oneBit{.left = 19, .top = 15, .width = 1, .height = 1, .localBits = 1};
  // Takes fields to their limits: 7 is the largest value of the 3-bit disposal field, 65535 the
  // largest 16-bit delay, and 15 the last entry of a 4-bit table.
  const FixtureFrame fourBit{.width = 9,
                             .height = 2,
                             .localBits = 4,
                             .control = true,
                             .disposal = 7,
                             .delay = 65535,
                             .transIndex = 15};
  f.frames = {full, threeBit, interlaced, oneBit, fourBit};
  return f;
}

// --- decoding files other tools wrote -----------------------------------------

TEST(GifDecode, EveryFrameComesWithItsOwnFacts) {
  const FixtureFile file = AnimationFixture();
  const std::vector<uint8_t> bytes = WriteFixture(file);
  const int count = static_cast<int>(file.frames.size());
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const FixtureFrame& f = file.frames[static_cast<size_t>(i)];
    CxImageGIF gif;
    ASSERT_TRUE(DecodeFrame(bytes, i, gif)) << gif.GetLastError();
    const CxImage plain = LoadFrame(bytes, i);
    ASSERT_TRUE(plain.IsValid());
    // The same frame was decoded into a CxImageGIF and into a plain CxImage; both must carry the
    // same values, so one set of checks runs over the two.
    for (const CxImage* image : {static_cast<const CxImage*>(&gif), &plain}) {
      EXPECT_EQ(image->GetType(), kFormatGif);
      EXPECT_EQ(image->GetNumFrames(), count);
      EXPECT_EQ(image->GetWidth(), f.width);
      EXPECT_EQ(image->GetHeight(), f.height);
      EXPECT_EQ(image->GetXOffset(), f.left);
      EXPECT_EQ(image->GetYOffset(), f.top);
      EXPECT_EQ(image->GetFrameDelay(), static_cast<uint32_t>(f.delay));
      EXPECT_EQ(image->GetDisposalMethod(), f.disposal);
      EXPECT_EQ(image->GetTransIndex(), f.transIndex);
      const int bits = TableBits(file, i);
      // The depth is the smallest of 1, 4 and 8 that holds the table's indices, while the colour
      // count stays exact: 3 bits give depth 4 and 8 colours.
      EXPECT_EQ(image->GetBpp(), bits == 1 ? 1u : bits <= 4 ? 4u : 8u);
      ASSERT_EQ(image->GetNumColors(), 1u << bits);
      for (int c = 0; c < (1 << bits); ++c)
        ASSERT_EQ(image->GetPaletteColor(static_cast<uint32_t>(c)),
                  FixtureColour(TableOf(file, i), c))
            << "entry " << c;
      // The expected index is computed from the displayed row, so the interlaced frame passes only
      // if its rows were put back in order.
      for (uint32_t y = 0; y < f.height; ++y)
        for (uint32_t x = 0; x < f.width; ++x)
          ASSERT_EQ(image->GetPixelIndex(x, y), FixtureIndex(i, x, y, 1 << bits)) << x << "," << y;
    }
    // Of the two comments the first one is kept. Comment and loop count belong to the file, so
    // they must be there whichever frame is decoded.
    EXPECT_EQ(gif.GetComment(), "first comment");
    EXPECT_EQ(gif.GetLoops(), 3);
  }
  const CxImage first = LoadFrame(bytes, 0);
  // Frame 0 starts at the origin and fills the screen, so the picture Qt composes equals the frame
  // alone.
  EXPECT_EQ(DifferenceFromQt(first, QtDecode(bytes, "GIF")), 0);

  ImageHeader header;
  ASSERT_TRUE(Probe(bytes, header));
  EXPECT_EQ(header.width, 20u);
  EXPECT_EQ(header.height, 16u);
  EXPECT_EQ(header.bpp, 8u);
  EXPECT_EQ(header.numFrames, count);
}

TEST(GifDecode, CommentAndLoopCount) {
  // 700 characters need three sub-blocks, of 255, 255 and 190 bytes.
  const std::string longComment(700, 'c');
  // A number stored under an application other than NETSCAPE2.0 or ANIMEXTS1.0 is not a loop
  // count, so the 7 of the last case comes back as -1.
  const struct {
    const char* name;
    std::vector<std::string> comments;
    int loops;
    const char* application;
    std::string wantComment;
    int wantLoops;
  } cases[] = {
      {"neither", {}, -1, "NETSCAPE2.0", "", -1},
      {"loop forever", {"x"}, 0, "NETSCAPE2.0", "x", 0},
      {"long comment in many sub-blocks", {longComment}, 65535, "NETSCAPE2.0", longComment, 65535},
      {"ANIMEXTS1.0", {}, 7, "ANIMEXTS1.0", "", 7},
      {"another application", {}, 7, "XMP DataXMP", "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureFile file;
    file.comments = c.comments;
    file.loops = c.loops;
    file.loopApplication = c.application;
    file.frames = {FixtureFrame{}, FixtureFrame{}};
    CxImageGIF gif;
    // Asks for the second of the two frames, so the values of the file must be found even when
    // decoding does not stop at the first frame.
    ASSERT_TRUE(DecodeFrame(WriteFixture(file), 1, gif));
    EXPECT_EQ(gif.GetComment(), c.wantComment);
    EXPECT_EQ(gif.GetLoops(), c.wantLoops);
  }
}

TEST(GifDecode, ColourTablesOfOddSizes) {
  FixtureFile file;
  file.width = 6;
  file.height = 5;
  FixtureFrame frame;
  frame.width = 6;
  frame.height = 5;
  file.frames = {frame};
  // The largest index the pixels really use is 5 * 3 + 4 * 5 = 35, just enough to pass the end of
  // the 32-entry table below.
  const std::vector<uint8_t> full = WriteFixture(file);  // 256-entry table, indices 0..255

  // No colour table at all: 256 greys, indices as stored.
  CxImage none = LoadFrame(ShrinkGlobalTable(full, 0), 0);
  ASSERT_TRUE(none.IsValid());
  EXPECT_EQ(none.GetBpp(), 8u);
  ASSERT_EQ(none.GetNumColors(), 256u);
  for (uint32_t i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    EXPECT_EQ(none.GetPaletteColor(i), (RgbQuad{v, v, v, 0}));
  }
  // A 32-entry table whose pixels use indices beyond it: kept as they are.
  CxImage small = LoadFrame(ShrinkGlobalTable(full, 5), 0);
  ASSERT_TRUE(small.IsValid());
  EXPECT_EQ(small.GetBpp(), 8u);
  EXPECT_EQ(small.GetNumColors(), 32u);
  for (const CxImage* image : {&none, &small})
    for (uint32_t y = 0; y < 5; ++y)
      for (uint32_t x = 0; x < 6; ++x)
        ASSERT_EQ(image->GetPixelIndex(x, y), FixtureIndex(0, x, y, 256));
}

TEST(GifDecode, FileWithoutTrailerEndingAfterAFrame) {
  FixtureFile file;
  file.frames = {FixtureFrame{}, FixtureFrame{}};
  std::vector<uint8_t> bytes = WriteFixture(file);
  ASSERT_EQ(bytes.back(), 0x3B);
  // Without the final 0x3B the data ends right after the second frame, which still counts as
  // complete.
  bytes.pop_back();
  const CxImage image = LoadFrame(bytes, 1);
  ASSERT_TRUE(image.IsValid()) << image.GetLastError();
  EXPECT_EQ(image.GetNumFrames(), 2);
}

// --- bad input -------------------------------------------------------------------------

// A tiny file whose only frame claims 65535 x 65535 pixels.
std::vector<uint8_t> HugeFrameClaim() {
  // Bytes 0 to 12 are signature and screen, 13 to 18 a table of two colours, and 19 starts the
  // image descriptor. Bytes 24 to 27 hold the frame's width and height, low byte first, and byte
  // 29 the LZW code size. The code below patches these positions, so the layout must not shift.
  std::vector<uint8_t> bytes = {'G',  'I',  'F',  '8',  '9', 'a', 1,   0,    1,    0, 0x80, 0,
                                0,    0,    0,    0,    255, 255, 255, 0x2C, 0,    0, 0,    0,
                                0xFF, 0xFF, 0xFF, 0xFF, 0,   2,   2,   0x44, 0x01, 0, 0x3B};
  return bytes;
}

// A file whose only frame claims 4000 x 4000 pixels in a few bytes of data,
// more than LZW codes could ever stand for.
std::vector<uint8_t> FrameLargerThanItsData() {
  // Only the size fields change: 16 million pixels are now claimed for the same two bytes of LZW
  // data.
  std::vector<uint8_t> bytes = HugeFrameClaim();
  bytes[24] = bytes[26] = 0xA0;  // 4000 = 0x0FA0
  bytes[25] = bytes[27] = 0x0F;
  return bytes;
}

// Cut before the first frame's data, or otherwise beyond reading. A file cut
// later decodes with what it holds (gif_damage_test.cpp).
TEST(GifBadInput, FailsCleanly) {
  const std::vector<uint8_t> animation = WriteFixture(AnimationFixture());
  // The search starts behind the 768-byte global table, whose colours could contain 0x2C
  // themselves. That byte is also a comma, so a fixture comment written ahead of the first image
  // must not contain one.
  const size_t firstImage = static_cast<size_t>(
      std::find(animation.begin() + 13 + 768, animation.end(), 0x2C) - animation.begin());
  std::vector<uint8_t> badCodeSize = HugeFrameClaim();
  // With the frame back at 1 x 1 its size fits the data, so the code size is the one thing wrong:
  // GIF codes start from at most 8 bits.
  badCodeSize[24] = badCodeSize[26] = 1;
  badCodeSize[25] = badCodeSize[27] = 0;
  badCodeSize[29] = 9;
  std::vector<NamedBytes> cut;
  // 13 + 768 = 781 bytes end with the global table. Longer cuts are left out because they can hold
  // frame data, and such a file may decode.
  for (NamedBytes& v : TruncatedVariants(animation, 13 + 768))
    if (v.second.size() <= 13 + 768) cut.push_back(std::move(v));
  // The six bytes from 0x2C on are the separator, left, top and half of the width.
  cut.emplace_back("cut inside the first image descriptor",
                   std::vector<uint8_t>(animation.begin(), animation.begin() + firstImage + 6));
  std::vector<std::pair<NamedBytes, int32_t>> cases;
  for (const NamedBytes& v : cut) cases.emplace_back(v, 0);
  // Five frames have the indices 0 to 4, so 5 is the first one past the end.
  cases.push_back({{"frame index past the last", animation}, 5});
  cases.push_back({{"negative frame index", animation}, -1});
  cases.push_back({{"a frame claiming 65535 x 65535", HugeFrameClaim()}, 0});
  cases.push_back({{"a frame claiming 4000 x 4000 in a few bytes", FrameLargerThanItsData()}, 0});
  cases.push_back({{"LZW code size 9", badCodeSize}, 0});
  cases.push_back({{"trailer only", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}}, 0});
  for (const auto& [named, frame] : cases) {
    SCOPED_TRACE(named.first);
    // Each case runs through the generic check and then through CxImageGIF directly, which must
    // not keep a half-built image either.
    EXPECT_TRUE(DecodeFailsCleanly(named.second, kFormatGif, frame));
    CxImageGIF gif;
    EXPECT_FALSE(DecodeFrame(named.second, frame, gif));
    EXPECT_FALSE(gif.IsValid());
  }
  // None of the cut files holds a complete image descriptor, so probing must refuse them as
  // decoding does.
  for (const NamedBytes& v : cut) {
    ImageHeader header;
    EXPECT_FALSE(Probe(v.second, header)) << v.first;
  }
}

TEST(GifBadInput, BitFlipsNeverCrash) {
  // The animation fixture gives the flipped bits local tables, extensions, offsets and interlaced
  // data to land in, not just one plain frame.
  DecodeSurvivesBitFlips(WriteFixture(AnimationFixture()), kFormatGif, 500, 1234);
}

TEST(GifBadInput, TenThousandOnePixelFramesAreCountedAndReachable) {
  FixtureFile file;
  file.width = file.height = 1;
  file.globalBits = 1;
  FixtureFrame pixel;
  pixel.width = pixel.height = 1;
  pixel.control = true;
  for (int i = 0; i < 10000; ++i) {
    // The delay repeats after 100 frames and the pixel alternates between 0 and 1 with the frame
    // number, so a neighbouring frame returned by mistake would show.
    pixel.delay = i % 100;
    file.frames.push_back(pixel);
  }
  const std::vector<uint8_t> bytes = WriteFixture(file);
  ImageHeader header;
  ASSERT_TRUE(Probe(bytes, header));
  EXPECT_EQ(header.numFrames, 10000);
  // Frames 5000 and 5001 must give delays 0 and 1 and pixels 0 and 1; 9999 is the last frame, with
  // delay 99 and pixel 1.
  for (const int32_t i : {5000, 5001, 9999}) {
    const CxImage frame = LoadFrame(bytes, i);
    ASSERT_TRUE(frame.IsValid());
    EXPECT_EQ(frame.GetNumFrames(), 10000);
    EXPECT_EQ(frame.GetFrameDelay(), static_cast<uint32_t>(i % 100));
    EXPECT_EQ(frame.GetPixelIndex(0, 0), FixtureIndex(i, 0, 0, 2));
  }
}

}  // namespace
