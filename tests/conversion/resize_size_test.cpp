/*
 * Checks the arithmetic of image resizing with two tables of literal cases. The first gives
 * ComputePixelSize a source size, a mode and a target; the second builds ConversionOptions and
 * expects ShrinkOnLoadSize to give twice the resulting size, or {0, 0} where no shrinking is asked
 * for. Each row becomes a test of its own, and results past the int32_t range are expected to stop
 * at its maximum.
 */
#include <gtest/gtest.h>

#include <limits>

#include "case_label.h"
#include "image_transform.h"

namespace {

// Friend PrintTo is found by gtest through argument-dependent lookup, so a failure shows the label
// instead of the struct's raw bytes.
struct ResizeCase {
  const char* label;
  uint32_t w, h;
  ResizeMode mode;
  int32_t targetW, targetH;
  PixelSize expected;
  friend void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.label; }
};

class PixelSizeTable : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(PixelSizeTable, ComputesAndTruncates) {
  const ResizeCase& c = GetParam();
  EXPECT_EQ(ComputePixelSize(c.w, c.h, c.mode, c.targetW, c.targetH), c.expected);
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Fractions are cut off, not rounded: 1000x333 at width 500 gives 166.5, so 166. FitWithin takes
// the side that limits: 300x400 at width 200 would be 266 high, over 200, so the height decides
// and the width is 150.
const ResizeCase kResizeCases[] = {
    {"FitWithinLandscape", 400, 300, ResizeMode::FitWithin, 200, 200, {200, 150}},
    {"FitWithinPortrait", 300, 400, ResizeMode::FitWithin, 200, 200, {150, 200}},  // 266 > 200
    {"FitWithinExactFit", 400, 200, ResizeMode::FitWithin, 200, 100, {200, 100}},
    {"FitWithinEnlarges", 100, 100, ResizeMode::FitWithin, 800, 800, {800, 800}},
    {"FitWithinZeroHeight", 400, 300, ResizeMode::FitWithin, 200, 0, {0, 0}},
    {"FitWidthTruncates", 1000, 333, ResizeMode::FitWidth, 500, 9999, {500, 166}},  // 166.5
    {"FitWidthIgnoresHeight", 200, 100, ResizeMode::FitWidth, 50, 7, {50, 25}},
    {"FitHeightTruncates", 1000, 333, ResizeMode::FitHeight, 9999, 100, {300, 100}},  // 300.3
    {"IgnoreRatio", 100, 100, ResizeMode::IgnoreRatio, 50, 200, {50, 200}},
    {"UnknownModeIsIgnoreRatio", 100, 100, static_cast<ResizeMode>(9), 31, 17, {31, 17}},
    {"ZeroTargetPassedOn", 100, 100, ResizeMode::IgnoreRatio, 0, 0, {0, 0}},
    {"HugeResultSaturates", 1, 1000000, ResizeMode::FitWidth, 1000000, 0, {1000000, kMax}},
};

// The last argument generates the test names, which gtest requires to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Cases, PixelSizeTable, ::testing::ValuesIn(kResizeCases), CaseLabel());

struct ShrinkCase {
  const char* label;
  uint32_t w, h;
  bool resize;
  RotateType rotateType;
  ResizeMode mode;
  int32_t targetW, targetH;
  bool dontEnlarge;
  PixelSize expected;
  friend void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.label; }
};

class ShrinkOnLoadTable : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(ShrinkOnLoadTable, AsksForTwiceTheResizeTarget) {
  const ShrinkCase& c = GetParam();
  ConversionOptions o;
  o.SetResize(c.resize);
  // Rotation is switched on only for a real turn, so None rows run with the flag off.
  o.SetRotate(c.rotateType != RotateType::None);
  o.nRotateType = c.rotateType;
  o.nResizeType = c.mode;
  o.nWidth = c.targetW;
  o.nHeight = c.targetH;
  o.bDontEnlarge = c.dontEnlarge;
  EXPECT_EQ(ShrinkOnLoadSize(c.w, c.h, o), c.expected);
}

using enum RotateType;
using enum ResizeMode;

// For a quarter turn the target applies to the turned image: 4000x3000 becomes 3000x4000, fits
// 200x100 as 75x100, doubles to 150x200 and is swapped back to 200x150. Doubling kMax would
// overflow, so that row expects kMax again.
const ShrinkCase kShrinkCases[] = {
    {"NoResizeFullSize", 4000, 3000, false, None, FitWithin, 200, 200, false, {0, 0}},
    {"TwiceTheTarget", 4000, 3000, true, None, FitWithin, 200, 200, false, {400, 300}},
    {"QuarterTurnInStoredOrientation",
     4000,
     3000,
     true,
     Left90,
     FitWithin,
     200,
     100,
     false,
     {200, 150}},
    {"HalfTurnKeepsOrientation",
     4000,
     3000,
     true,
     Turn180,
     IgnoreRatio,
     300,
     100,
     false,
     {600, 200}},
    {"KeptByDontEnlarge", 100, 100, true, None, FitWithin, 800, 800, true, {0, 0}},
    {"EnlargingNeedsNoShrink", 100, 100, true, None, FitWithin, 800, 800, false, {1600, 1600}},
    {"HugeTargetSaturates", 100, 100, true, None, IgnoreRatio, kMax, kMax, false, {kMax, kMax}},
    {"ZeroTargetFullSize", 100, 100, true, None, IgnoreRatio, 0, 50, false, {0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShrinkOnLoadTable, ::testing::ValuesIn(kShrinkCases), CaseLabel());

}  // namespace
