/*
 * Checks the quarter turns, the half turn and the mirrorings of CxImage, which must move pixels
 * without changing them. MakeCase builds a source for each entry of kDepths, and kTurns states for
 * each named operation where a pixel has to land, independently of the code under test. Once
 * single turns are checked pixel by pixel, the later tests build on them: sequences must give back
 * the original bytes, and two turns must equal the one from FollowedBy. The sources in kDepths
 * have unequal sides, so swapped width and height cannot go unnoticed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "image/cx_image.h"
#include "test_images.h"

namespace {

// A paletteSize of 0 goes with the 24-bit cases, for which MakeCase does not use it.
struct DepthCase {
  const char* name;
  uint32_t width, height, bpp, paletteSize;
  bool alpha;
};

// Sizes that are not multiples of 8 (packed rows) nor of the 64-pixel tiles;
// one of 1-byte pixels larger than a tile, whose quarter turns go in 8 x 8
// blocks with edges left over.
const DepthCase kDepths[] = {
    {"1 bit", 13, 7, 1, 2, false},
    {"4 bit, 11 colours", 13, 7, 4, 11, false},
    {"8 bit, 37 colours", 13, 7, 8, 37, false},
    {"8 bit with alpha", 9, 4, 8, 5, true},
    {"8 bit, 200 colours, with alpha", 83, 70, 8, 200, true},
    {"24 bit", 131, 67, 24, 0, false},
    {"24 bit with alpha", 13, 7, 24, 0, true},
};

CxImage MakeCase(const DepthCase& c) {
  CxImage img = c.bpp == 24 ? MakePlasma(c.width, c.height, 3)
                            : MakePaletteImage(c.width, c.height, c.bpp, 5, c.paletteSize);
  if (c.alpha) {
    img.AlphaCreate();
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x)
        img.AlphaScanLine(y)[x] = static_cast<uint8_t>(x * 17 + y * 5);
  }
  return img;
}

struct TurnCase {
  const char* name;
  bool (CxImage::*op)();
  bool swapsSides;
  // Where the source pixel (x, y) of a w x h image lands.
  std::function<void(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint32_t& dx, uint32_t& dy)>
      to;
};

// In the 13 x 7 case the source pixel (0, 0) goes to (0, 12) in a left turn, the bottom left
// corner, and to (6, 0) in a right turn, the top right corner. Both formulas use the source's
// sides, not those of the result.
const TurnCase kTurns[] = {
    {"RotateLeft", &CxImage::RotateLeft, true,
     [](uint32_t w, uint32_t, uint32_t x, uint32_t y, uint32_t& dx, uint32_t& dy) {
       dx = y;
       dy = w - 1 - x;
     }},
    {"RotateRight", &CxImage::RotateRight, true,
     [](uint32_t, uint32_t h, uint32_t x, uint32_t y, uint32_t& dx, uint32_t& dy) {
       dx = h - 1 - y;
       dy = x;
     }},
    {"Rotate180", &CxImage::Rotate180, false,
     [](uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint32_t& dx, uint32_t& dy) {
       dx = w - 1 - x;
       dy = h - 1 - y;
     }},
    {"Mirror", &CxImage::Mirror, false,
     [](uint32_t w, uint32_t, uint32_t x, uint32_t y, uint32_t& dx, uint32_t& dy) {
       dx = w - 1 - x;
       dy = y;
     }},
    {"Flip", &CxImage::Flip, false,
     [](uint32_t, uint32_t h, uint32_t x, uint32_t y, uint32_t& dx, uint32_t& dy) {
       dx = x;
       dy = h - 1 - y;
     }},
};

// Images without a palette are decided by the count alone, because memcmp needs valid pointers
// even for a length of 0.
bool SamePalette(const CxImage& a, const CxImage& b) {
  return a.GetNumColors() == b.GetNumColors() &&
         (a.GetNumColors() == 0 ||
          std::memcmp(a.GetPalette(), b.GetPalette(), a.GetNumColors() * sizeof(RgbQuad)) == 0);
}

}  // namespace

TEST(Rotate, EveryTurnMovesEveryPixelToItsPlaceAtEveryDepth) {
  for (const DepthCase& d : kDepths) {
    const CxImage src = MakeCase(d);
    for (const TurnCase& t : kTurns) {
      SCOPED_TRACE(std::string(d.name) + ", " + t.name);
      CxImage img(src);
      ASSERT_TRUE((img.*t.op)());
      EXPECT_EQ(img.GetBpp(), d.bpp);
      EXPECT_EQ(img.GetWidth(), t.swapsSides ? d.height : d.width);
      EXPECT_EQ(img.GetHeight(), t.swapsSides ? d.width : d.height);
      EXPECT_TRUE(SamePalette(img, src));
      EXPECT_EQ(img.AlphaIsValid(), d.alpha);
      // Mistakes are counted, so a broken turn gives one failure per case instead of one per
      // pixel.
      int wrong = 0;
      for (uint32_t y = 0; y < d.height; ++y)
        for (uint32_t x = 0; x < d.width; ++x) {
          uint32_t dx = 0, dy = 0;
          t.to(d.width, d.height, x, y, dx, dy);
          // The colour includes alpha in the reserved byte. Indices are compared too, since two
          // palette entries may have the same colour and a change of index would then go unseen.
          if (!(img.GetPixelColor(dx, dy) == src.GetPixelColor(x, y)) ||
              (d.bpp <= 8 && img.GetPixelIndex(dx, dy) != src.GetPixelIndex(x, y)))
            ++wrong;
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(Rotate, SequencesThatUndoEachOtherGiveTheOriginalBack) {
  using Op = bool (CxImage::*)();
  struct Sequence {
    const char* name;
    std::vector<Op> ops;
  };
  // The sequences also tie different operations together: a half turn equals a mirror and a flip,
  // so those three in a row cancel out.
  const Sequence sequences[] = {
      {"four left turns",
       {&CxImage::RotateLeft, &CxImage::RotateLeft, &CxImage::RotateLeft, &CxImage::RotateLeft}},
      {"four right turns",
       {&CxImage::RotateRight, &CxImage::RotateRight, &CxImage::RotateRight,
        &CxImage::RotateRight}},
      {"left then right", {&CxImage::RotateLeft, &CxImage::RotateRight}},
      {"half turn twice", {&CxImage::Rotate180, &CxImage::Rotate180}},
      {"mirror twice", {&CxImage::Mirror, &CxImage::Mirror}},
      {"flip twice", {&CxImage::Flip, &CxImage::Flip}},
      {"half turn, mirror, flip", {&CxImage::Rotate180, &CxImage::Mirror, &CxImage::Flip}},
      {"two left turns, half turn",
       {&CxImage::RotateLeft, &CxImage::RotateLeft, &CxImage::Rotate180}},
  };
  for (const DepthCase& d : kDepths) {
    const CxImage src = MakeCase(d);
    for (const Sequence& s : sequences) {
      SCOPED_TRACE(std::string(d.name) + ", " + s.name);
      CxImage img(src);
      for (Op op : s.ops) ASSERT_TRUE((img.*op)());
      std::string why;
      EXPECT_TRUE(SamePixels(img, src, &why)) << why;
      EXPECT_TRUE(SamePalette(img, src));
      EXPECT_EQ(img.GetDIBSize(), src.GetDIBSize());
      // Goes beyond SamePixels: the raw bytes must match as well, including any that pad the rows.
      EXPECT_EQ(std::memcmp(img.GetDIB(), src.GetDIB(), src.GetDIBSize()), 0);
    }
  }
}

TEST(Rotate, KeepsTheFrameFacts) {
  CxImage img = MakePaletteImage(6, 4, 8, 2, 20);
  img.SetFrameDelay(12);
  // The offset is carried over as it is. It does not swap its two parts, although the right turn
  // makes the 6 x 4 image 4 x 6.
  img.SetOffset(3, 4);
  img.SetDisposalMethod(2);
  img.SetTransIndex(7);
  img.SetIccProfile({1, 2, 3});
  img.SetType(2);
  ASSERT_TRUE(img.RotateRight());
  EXPECT_EQ(img.GetFrameDelay(), 12u);
  EXPECT_EQ(img.GetXOffset(), 3);
  EXPECT_EQ(img.GetYOffset(), 4);
  EXPECT_EQ(img.GetDisposalMethod(), 2);
  EXPECT_EQ(img.GetTransIndex(), 7);
  EXPECT_EQ(img.GetIccProfile(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(img.GetType(), 2u);
}

TEST(Rotate, OneByOneAndEmptyImages) {
  CxImage one;
  ASSERT_TRUE(one.Create(1, 1, 4));
  one.SetPixelIndex(0, 0, 9);
  // The same image goes through the five turns in a row, and its only pixel must keep its index
  // throughout.
  for (const TurnCase& t : kTurns) {
    ASSERT_TRUE((one.*t.op)()) << t.name;
    EXPECT_EQ(one.GetPixelIndex(0, 0), 9) << t.name;
  }
  CxImage empty;
  for (const TurnCase& t : kTurns) {
    // A turn of an image without pixels reports failure and must not create any.
    EXPECT_FALSE((empty.*t.op)()) << t.name;
    EXPECT_FALSE(empty.IsValid());
  }
}

namespace {

// These are the eight ways to turn and mirror a rectangle. Any two in a row amount to one of the
// eight, so FollowedBy has an answer for each of the 64 pairs.
constexpr ImageTurn kAllTurns[] = {ImageTurn::kNone,       ImageTurn::kMirror,    ImageTurn::kHalf,
                                   ImageTurn::kFlip,       ImageTurn::kTranspose, ImageTurn::kRight,
                                   ImageTurn::kTransverse, ImageTurn::kLeft};

// The sizes are compared before the bytes, so memcmp does not read beyond the smaller block. The
// alpha planes are compared in one go, which relies on their rows lying one after another from row
// 0 without padding.
bool SameImage(const CxImage& a, const CxImage& b) {
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
         a.GetDIBSize() == b.GetDIBSize() &&
         std::memcmp(a.GetDIB(), b.GetDIB(), a.GetDIBSize()) == 0 &&
         a.AlphaIsValid() == b.AlphaIsValid() &&
         (!a.AlphaIsValid() || std::memcmp(a.AlphaScanLine(0), b.AlphaScanLine(0),
                                           size_t{a.GetWidth()} * a.GetHeight()) == 0);
}

}  // namespace

// Every turn is checked pixel by pixel above for the five named ones; any
// two turns in a row must equal their one combined turn, which pins the
// transposes (a quarter turn and a mirror) and the composition alike.
TEST(Rotate, TwoTurnsEqualTheirCombinedTurnAtEveryDepth) {
  for (const DepthCase& d : kDepths) {
    const CxImage src = MakeCase(d);
    for (ImageTurn first : kAllTurns)
      for (ImageTurn second : kAllTurns) {
        SCOPED_TRACE(std::string(d.name) + ", turns " + std::to_string(int(first)) + " then " +
                     std::to_string(int(second)));
        CxImage twice(src), once(src);
        ASSERT_TRUE(twice.Turn(first));
        ASSERT_TRUE(twice.Turn(second));
        // The order of the arguments matters. A right turn and then a mirror sends (x, y) to (y,
        // x), while a mirror and then a right turn sends it to (h - 1 - y, w - 1 - x).
        ASSERT_TRUE(once.Turn(FollowedBy(first, second)));
        EXPECT_TRUE(SameImage(twice, once));
      }
  }
}

TEST(Rotate, TurnsThatKeepTheSidesMoveThePixelsWhereTheyLie) {
  for (const DepthCase& d : kDepths) {
    CxImage img = MakeCase(d);
    for (ImageTurn turn : {ImageTurn::kMirror, ImageTurn::kHalf, ImageTurn::kFlip}) {
      SCOPED_TRACE(std::string(d.name) + ", turn " + std::to_string(int(turn)));
      // The addresses are read before each turn and must be the same after it: these turns work in
      // place, so pointers into the pixels and the alpha plane keep their use. Quarter turns are
      // left out because they swap the sides.
      const uint8_t* pixels = img.GetDIB();
      const uint8_t* alpha = img.AlphaIsValid() ? img.AlphaScanLine(0) : nullptr;
      ASSERT_TRUE(img.Turn(turn));
      EXPECT_EQ(img.GetDIB(), pixels);
      if (alpha) {
        EXPECT_EQ(img.AlphaScanLine(0), alpha);
      }
    }
  }
}
