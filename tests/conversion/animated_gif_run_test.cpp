/*
 * Runs whole conversions of animated GIF files and checks the written file, the log and the number
 * of status calls. Sources are either encoded from a recipe of frames or built byte by byte, where
 * a test needs damage or more frames than the encoder writes. Each test puts its sources into the
 * job, sets the options, calls Run() and then reads the output back. A file is converted whole or
 * not at all: one frame that cannot be loaded or transformed leaves no new output, while damaged
 * pixel data only brings a warning.
 */
#include <gtest/gtest.h>

#include "codecs/cx_image_gif.h"
#include "giflib_files.h"
#include "handmade_files.h"
#include "output_naming.h"
#include "pixel_limit_guard.h"
#include "run_fixture.h"
#include "test_images.h"

namespace {

// What one source frame is made from. A negative transIndex means no transparent colour, and
// frames with the same bpp and seed share a palette.
struct FrameRecipe {
  uint32_t bpp = 8;
  uint32_t delay = 10;
  int32_t transIndex = -1;
  uint32_t seed = 1;
};

// Settings for the file as a whole. Only the frames must be given; the other defaults are values a
// test can look for in the output.
struct AnimationRecipe {
  std::vector<FrameRecipe> frames;
  std::string comment = "made for the conversion tests";
  int32_t loops = 3;
  int32_t disposal = 2;
  uint32_t width = 20, height = 16;
};

// Delay and transparent index belong to each frame, while comment, loops and disposal are set on
// the codec, and have to be set before it encodes.
std::vector<uint8_t> RecipeAnimation(const AnimationRecipe& recipe) {
  std::vector<CxImage> frames;
  for (const FrameRecipe& f : recipe.frames) {
    frames.push_back(MakePaletteImage(recipe.width, recipe.height, f.bpp, f.seed));
    frames.back().SetFrameDelay(f.delay);
    frames.back().SetTransIndex(f.transIndex);
  }
  CxImageGIF codec;
  codec.SetComment(recipe.comment);
  codec.SetLoops(recipe.loops);
  codec.SetDisposalMethod(recipe.disposal);
  return EncodeAnimation(codec, frames, false);
}

// The -1 values occur in no recipe here, so a field that was never read cannot pass for a match.
struct GifFacts {
  std::string comment;
  int32_t loops = -1;
  int32_t disposal = -1;
};

// Goes through the codec directly, since it is the codec that holds comment, loops and disposal
// after decoding. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value.
GifFacts ReadGifFacts(const std::string& path) {
  GifFacts facts;
  CxImageGIF codec;
  CxIOFile in;
  EXPECT_TRUE(in.Open(path, "rb"));
  EXPECT_TRUE(codec.Decode(in)) << path;
  facts.comment = codec.GetComment();
  facts.loops = codec.GetLoops();
  facts.disposal = codec.GetDisposalMethod();
  return facts;
}

class Animation : public ConversionRunTest {
 protected:
  // Writes the animation and queues it as a source, so the order of calls is the order of
  // conversion. The path comes back for log checks and for comparing with the source.
  std::string PutAnimation(const std::string& name, const AnimationRecipe& recipe) {
    std::string path = In(name);
    const std::vector<uint8_t> bytes = RecipeAnimation(recipe);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    job.sources.push_back(path);
    return path;
  }
};

// Per frame: bpp, delay, transparent index, seed. The delays 10, 25 and 40 differ and only the
// middle frame is transparent, so frames that are lost or swapped show up.
const AnimationRecipe kThreeFrames = {{{8, 10, -1, 1}, {8, 25, 3, 2}, {8, 40, -1, 3}}};

TEST_F(Animation, KeepsFramesDelaysAndProperties) {
  const std::string path = PutAnimation("anim.gif", kThreeFrames);
  // Frames ignore "do not enlarge": 20 x 16 becomes 40 x 32.
  job.options.SetResize(true);
  // Fitting 20 x 16 into 40 x 40 takes the smaller of 40/20 = 2 and 40/16 = 2.5, so both sides
  // double.
  job.options.nResizeType = ResizeMode::FitWithin;
  job.options.nWidth = job.options.nHeight = 40;
  job.options.bDontEnlarge = true;
  Run();

  EXPECT_EQ(owner.log, From(path) + To(Out("anim.gif")) + "\r\n总计文件: 1; 已转换: 1; 错误: 0。");
  EXPECT_EQ(owner.results, std::vector<std::string>{Out("anim.gif")});
  // One call for the file and one for each frame loaded.
  EXPECT_EQ(owner.statusCalls, 1 + 3);
  const std::string out = Out("anim.gif");
  const CxImage first = Load(out);
  ASSERT_EQ(first.GetNumFrames(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const CxImage frame = Load(out, i);
    EXPECT_EQ(frame.GetWidth(), 40u) << "frame " << i;
    EXPECT_EQ(frame.GetHeight(), 32u) << "frame " << i;
    EXPECT_EQ(frame.GetFrameDelay(), kThreeFrames.frames[static_cast<size_t>(i)].delay)
        << "frame " << i;
    // Transparency must stay with frame 1 and not spread to its neighbours.
    EXPECT_EQ(frame.GetTransIndex() >= 0, i == 1) << "frame " << i;
  }
  const GifFacts facts = ReadGifFacts(out);
  EXPECT_EQ(facts.comment, kThreeFrames.comment);
  EXPECT_EQ(facts.loops, kThreeFrames.loops);
  EXPECT_EQ(facts.disposal, kThreeFrames.disposal);
}

TEST_F(Animation, TransparentColourIsGivenBack) {
  const std::string path = PutAnimation("t.gif", kThreeFrames);
  // The colour is compared, not the index, because a new encoding may place it elsewhere in the
  // palette.
  const CxImage sourceFrame = Load(path, 1);
  job.options.SetRotate(true);
  job.options.nRotateType = RotateType::Turn180;
  Run();
  const CxImage frame = Load(Out("t.gif"), 1);
  ASSERT_GE(frame.GetTransIndex(), 0);
  EXPECT_EQ(frame.GetTransColor(), sourceFrame.GetTransColor());
}

// A GIF89a file of 1 x 1 frames in turn of two colours, as long as the test
// needs: our encoder stops at 512 frames.
std::vector<uint8_t> TinyAnimation(int frames) {
  return OnePixelGif({.frames = frames, .alternate = true});
}

TEST_F(Animation, KeepsAtMost512Frames) {
  ASSERT_TRUE(WriteFileBytes(In("long.gif"), TinyAnimation(600)));
  job.sources.push_back(In("long.gif"));
  // Reading reports all 600 frames, so the cut to 512 is made by the conversion and not by the
  // loader.
  ASSERT_EQ(Load(In("long.gif")).GetNumFrames(), 600);
  job.options.SetRotate(true);
  job.options.nRotateType = RotateType::Left90;
  Run();
  // The 88 frames left out are not an error: the file still counts as converted.
  EXPECT_EQ(job.strSummary, "\r\n总计文件: 1; 已转换: 1; 错误: 0。");
  EXPECT_EQ(Load(Out("long.gif")).GetNumFrames(), 512);
  EXPECT_EQ(owner.statusCalls, 1 + 512);
}

TEST_F(Animation, MixedDepthsGetLocalColourTables) {
  AnimationRecipe mixed = kThreeFrames;
  // One frame with another depth is enough to give all three frames their own colour table.
  mixed.frames[1].bpp = 4;
  PutAnimation("mixed.gif", mixed);
  AnimationRecipe same = kThreeFrames;
  for (FrameRecipe& f : same.frames) f.seed = 5;  // one palette for all frames
  PutAnimation("same.gif", same);
  job.options.SetRotate(true);
  job.options.nRotateType = RotateType::Right90;
  Run();

  EXPECT_EQ(GifLocalTableFlags(ReadFileBytes(Out("mixed.gif"))),
            (std::vector<bool>{true, true, true}));
  // With one palette throughout, the first frame relies on the global table; only that frame's
  // flag is checked.
  const std::vector<bool> sameFlags = GifLocalTableFlags(ReadFileBytes(Out("same.gif")));
  ASSERT_EQ(sameFlags.size(), 3u);
  EXPECT_FALSE(sameFlags[0]);
}

TEST_F(Animation, WatermarkIsDrawnOnEveryFrame) {
  LogFont font;
  font.lfHeight = -12;
  // Larger frames than the default, to leave room for the text. The last values are an empty
  // comment, loops 0, disposal 1, width 80 and height 40.
  const std::string path =
      PutAnimation("w.gif", {{{8, 10, -1, 1}, {8, 10, -1, 2}}, "", 0, 1, 80, 40});
  job.options.SetStamp(true);
  job.options.szStampText = "mark";
  job.options.crStampColor = MakeColorRef(255, 0, 255);
  // The job holds only a pointer, so the font has to live until Run() is done.
  job.options.pStampFont = &font;
  Run();
  ASSERT_EQ(owner.log, From(path) + To(Out("w.gif")) + "\r\n总计文件: 1; 已转换: 1; 错误: 0。");
  // The stamp is the only change asked for, and the pictures keep their size, so a difference from
  // the same source frame shows that the mark was drawn.
  for (int32_t i = 0; i < 2; ++i)
    EXPECT_GT(MaxColourDifference(Load(Out("w.gif"), i), Load(path, i)), 0) << "frame " << i;
}

TEST_F(Animation, JpegOutputTakesTheFirstFrameOnly) {
  const std::string path = PutAnimation("a.gif", kThreeFrames);
  // The format text becomes the extension as it stands, hence "a.JPG" in capitals.
  job.options.szFormat = "JPG";
  Run();
  EXPECT_EQ(owner.log, From(path) + To(Out("a.JPG")) + "\r\n总计文件: 1; 已转换: 1; 错误: 0。");
  EXPECT_EQ(owner.statusCalls, 1);
  // Nearest to the first frame by far.
  const CxImage written = Load(Out("a.JPG"));
  const double first = Psnr(written, Load(path, 0));
  // JPEG is lossy, so equality cannot be asked for. A lead of 3 dB means about half the mean
  // squared error.
  EXPECT_GT(first, Psnr(written, Load(path, 1)) + 3.0);
  EXPECT_GT(first, Psnr(written, Load(path, 2)) + 3.0);
}

TEST_F(Animation, FailedFrameTransformWritesNothingAndKeepsTheOldOutput) {
  const std::string path = PutAnimation("f.gif", kThreeFrames);
  // Two bytes that no encoder would write stand for an earlier result. They must survive, so the
  // old file may be replaced only once the new data is complete.
  ASSERT_TRUE(WriteFileBytes(Out("f.gif"), {7, 7}));
  job.options.nOverwrite = OverwritePolicy::Overwrite;
  job.options.SetResize(true);
  job.options.nResizeType = ResizeMode::IgnoreRatio;  // 0 x 0 fails on the first frame
  Run();
  EXPECT_EQ(owner.log,
            From(path) + kConvertError + kSaveError + "\r\n总计文件: 1; 已转换: 0; 错误: 1。");
  EXPECT_EQ(owner.statusCalls, 1 + 3);  // the later frames are still loaded
  EXPECT_EQ(ReadFileBytes(Out("f.gif")), (std::vector<uint8_t>{7, 7}));
}

// Where the third frame of TinyAnimation(4) begins: the screen, its table,
// and two frames of 23 bytes.
constexpr size_t kThirdFrame = 19 + 2 * 23;

TEST_F(Animation, FrameThatFailsToLoadEndsTheFile) {
  std::vector<uint8_t> gif = TinyAnimation(4);
  // The third frame claims 4000 x 4000 pixels in its two bytes of data.
  ASSERT_EQ(gif[kThirdFrame + 8], 0x2C);
  // A frame starts with 8 bytes of graphic control, then 0x2C, then left and top at 2 bytes each.
  // That puts the width at 8 + 1 + 4 = 13 and the height at 15, both 16 bits with the low byte
  // first.
  for (size_t at : {kThirdFrame + 13, kThirdFrame + 15}) StoreLe16(&gif[at], 4000);
  ASSERT_TRUE(WriteFileBytes(In("broken.gif"), gif));
  job.sources.push_back(In("broken.gif"));
  job.options.SetRotate(true);
  job.options.nRotateType = RotateType::Left90;
  Run();
  EXPECT_EQ(owner.log, From(In("broken.gif")) + kOpenError + kConvertError + kSaveError +
                           "\r\n总计文件: 1; 已转换: 0; 错误: 1。");
  // The file itself and the two frames loaded before the bad one; the fourth is not tried.
  EXPECT_EQ(owner.statusCalls, 1 + 2);
  EXPECT_FALSE(FileExists(Out("broken.gif")));
}

// A frame whose image data is damaged keeps what was decoded before the
// damage (here nothing) and shows the rest transparent; the animation
// converts whole, with the warning, and counts as converted. (Copied
// unchanged, only its first frame is decoded, so no warning is seen.)
TEST_F(Animation, FrameWithDamagedDataConvertsWithAWarning) {
  std::vector<uint8_t> gif = TinyAnimation(4);
  // The third frame's LZW data starts with a code of value 7, which is
  // neither a colour, clear nor end at this code size.
  ASSERT_EQ(gif[kThirdFrame + 20], 0x44);
  // Codes are 3 bits wide at first and are read from the low bits: 0x44 begins with 4, the clear
  // code, and 0x07 begins with 7.
  gif[kThirdFrame + 20] = 0x07;
  ASSERT_TRUE(WriteFileBytes(In("damaged.gif"), gif));
  job.sources.push_back(In("damaged.gif"));
  job.options.SetRotate(true);
  job.options.nRotateType = RotateType::Left90;
  Run();
  EXPECT_EQ(owner.log, From(In("damaged.gif")) + kIncompleteWarning + To(Out("damaged.gif")) +
                           "\r\n总计文件: 1; 已转换: 1; 错误: 0。");
  // Frames count from 0, so 2 is the damaged one. Its only pixel must be transparent, while frame
  // 3 after it has no transparent colour: the damage stays in its own frame.
  const CxImage third = Load(Out("damaged.gif"), 2);
  EXPECT_EQ(third.GetNumFrames(), 4);
  ASSERT_GE(third.GetTransIndex(), 0);
  EXPECT_EQ(third.GetPixelIndex(0, 0), third.GetTransIndex());
  EXPECT_LT(Load(Out("damaged.gif"), 3).GetTransIndex(), 0);
}

TEST_F(Animation, FramesBeyondThePixelBudgetEndTheFile) {
  const PixelLimitGuard limit(GetPixelLimit());
  const std::string path = PutAnimation("big.gif", kThreeFrames);
  job.options.SetRotate(true);
  job.options.nRotateType = RotateType::Turn180;
  // Each frame has 320 pixels, so the limit of 740 holds two frames (640) but not three (960). It
  // is set after the source was made, which therefore does not run into it.
  limit.Set(2 * 20 * 16 + 100);  // room for two of the three frames
  Run();
  EXPECT_EQ(owner.log, From(path) + kOpenError + kConvertError + kSaveError +
                           "\r\n总计文件: 1; 已转换: 0; 错误: 1。");
  EXPECT_EQ(owner.statusCalls, 1 + 2);
}

TEST_F(Animation, UnchangedAnimationIsCopied) {
  const std::string path = PutAnimation("c.gif", kThreeFrames);
  // Renaming changes no pixels, so the file is copied byte for byte, and the log names no written
  // output.
  job.options.SetRename(true);
  job.options.szPrefix = "copy_";
  Run();
  EXPECT_EQ(ReadFileBytes(Out("copy_c.gif")), ReadFileBytes(path));
  EXPECT_EQ(owner.log, From(path) + "\r\n总计文件: 1; 已转换: 1; 错误: 0。");
}

}  // namespace
