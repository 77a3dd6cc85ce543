#include <gtest/gtest.h>

#include <limits>

#include "case_label.h"
#include "image_transform.h"

namespace {

struct ResizeCase {
  const char* label;
  uint32_t w, h;
  int32_t mode;
  int32_t targetW, targetH;
  ResizeSize expected;
  friend void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.label; }
};

class ResizeSizeTable : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeSizeTable, ComputesAndTruncates) {
  const ResizeCase& c = GetParam();
  EXPECT_EQ(ComputeResizeSize(c.w, c.h, c.mode, c.targetW, c.targetH), c.expected);
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

const ResizeCase kResizeCases[] = {
    {"FitWithinLandscape", 400, 300, FitWithin, 200, 200, {200, 150}},
    {"FitWithinPortrait", 300, 400, FitWithin, 200, 200, {150, 200}},  // 266 > 200
    {"FitWithinExactFit", 400, 200, FitWithin, 200, 100, {200, 100}},
    {"FitWithinEnlarges", 100, 100, FitWithin, 800, 800, {800, 800}},
    {"FitWithinZeroHeight", 400, 300, FitWithin, 200, 0, {0, 0}},
    {"FitWidthTruncates", 1000, 333, FitWidth, 500, 9999, {500, 166}},  // 166.5
    {"FitWidthIgnoresHeight", 200, 100, FitWidth, 50, 7, {50, 25}},
    {"FitHeightTruncates", 1000, 333, FitHeight, 9999, 100, {300, 100}},  // 300.3
    {"IgnoreRatio", 100, 100, IgnoreRatio, 50, 200, {50, 200}},
    {"UnknownModeIsIgnoreRatio", 100, 100, 9, 31, 17, {31, 17}},
    {"ZeroTargetPassedOn", 100, 100, IgnoreRatio, 0, 0, {0, 0}},
    {"HugeResultSaturates", 1, 1000000, FitWidth, 1000000, 0, {1000000, kMax}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResizeSizeTable, ::testing::ValuesIn(kResizeCases),
                         CaseLabel());

}  // namespace
