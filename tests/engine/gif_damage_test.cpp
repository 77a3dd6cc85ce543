#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bad_input.h"
#include "gif_builder.h"
#include "gif_frames.h"
#include "image/cx_image.h"

namespace {

constexpr uint16_t kClear = 256;
constexpr uint16_t kEnd = 257;

// Codes of 9 bits (LZW minimum code size 8), lowest bit first, as data
// sub-blocks with their terminator.
std::vector<uint8_t> CodeBlocks(const std::vector<uint16_t>& codes) {
  std::vector<uint8_t> data;
  uint32_t bits = 0;
  int held = 0;
  for (uint16_t code : codes) {
    bits |= static_cast<uint32_t>(code) << held;
    for (held += 9; held >= 8; held -= 8, bits >>= 8) data.push_back(static_cast<uint8_t>(bits));
  }
  if (held > 0) data.push_back(static_cast<uint8_t>(bits));
  std::vector<uint8_t> out;
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<long>(at),
               data.begin() + static_cast<long>(at + n));
  }
  out.push_back(0);
  return out;
}

// The clear code, one literal per index, then the codes of tail.
std::vector<uint16_t> Literals(const std::vector<uint8_t>& indices,
                               std::initializer_list<uint16_t> tail = {}) {
  std::vector<uint16_t> codes = {kClear};
  for (uint8_t i : indices) codes.push_back(i);
  for (uint16_t c : tail) codes.push_back(c);
  return codes;
}

// An image descriptor at (0, 0) with its data; with a local table of two
// colours (black, white) when twoColours.
std::vector<uint8_t> Frame(uint16_t width, uint16_t height, const std::vector<uint16_t>& codes,
                           bool interlaced = false, bool twoColours = false) {
  std::vector<uint8_t> out;
  const uint32_t fields[] = {0x2C,
                             0,
                             0,
                             0,
                             0,
                             width & 0xFFu,
                             uint32_t{width} >> 8u,
                             height & 0xFFu,
                             uint32_t{height} >> 8u,
                             (interlaced ? 0x40u : 0u) | (twoColours ? 0x80u : 0u)};
  for (const uint32_t field : fields) out.push_back(static_cast<uint8_t>(field));
  if (twoColours)
    for (const uint8_t rgb : {0, 0, 0, 255, 255, 255}) out.push_back(rgb);
  out.push_back(8);
  for (const uint8_t b : CodeBlocks(codes)) out.push_back(b);
  return out;
}

std::vector<uint8_t> Pattern(size_t count, uint8_t colours) {
  std::vector<uint8_t> indices(count);
  for (size_t i = 0; i < count; ++i) indices[i] = static_cast<uint8_t>((i * 7 + i / 3) % colours);
  return indices;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// Where the first image's data begins in a GifBuilder file without
// extensions: header, screen, the 4-colour table, descriptor, code size.
constexpr size_t kFirstDataAt = 13 + 12 + 10 + 1;

struct DamageCase {
  std::string name;
  std::vector<uint8_t> bytes;
  uint32_t width, height;
  bool interlaced = false;
  size_t decoded;                // pixels kept, in data order
  std::vector<uint8_t> indices;  // what they are
  int32_t transIndex;            // what the rest take; -1: an alpha plane
  uint32_t colours;              // the palette's size after
};

std::vector<DamageCase> DamageCases() {
  const std::vector<uint8_t> hundred = Pattern(100, 4);
  const std::vector<uint16_t> whole = Literals(hundred, {kEnd});
  const std::vector<uint8_t> file = GifBuilder(10, 10).Raw(Frame(10, 10, whole)).Trailer().Bytes();
  const std::vector<uint8_t> withKey =
      GifBuilder(10, 10).Control(0, 0, 2).Raw(Frame(10, 10, whole)).Trailer().Bytes();
  const std::vector<uint8_t> twoInUse = Pattern(64, 2);
  const std::vector<uint8_t> zeros(64, 0);
  // Without a global table, cut after 51 whole codes: the clear code and 50
  // literals.
  const size_t twoColourCut = 13 + 10 + 6 + 1 + 1 + (51 * 9 + 7) / 8;
  // Cut after 50 bytes of data: 44 whole codes, the clear code among them.
  const size_t cut = kFirstDataAt + 1 + 50;
  return {
      {"whole", file, 10, 10, false, 100, hundred, -1, 4},
      {"the file cut inside the data", Cut(file, cut), 10, 10, false, 43, hundred, 4, 5},
      {"cut, with a transparent index of its own", Cut(withKey, cut + 8), 10, 10, false, 43,
       hundred, 2, 4},
      {"the end code after 30 pixels",
       GifBuilder(10, 10).Raw(Frame(10, 10, Literals(Pattern(30, 4), {kEnd}))).Trailer().Bytes(),
       10, 10, false, 30, Pattern(30, 4), 4, 5},
      // 20 literals define entries up to 276; 277 would be the next, 400 is past it.
      {"a code past the table after 20 pixels",
       GifBuilder(10, 10)
           .Raw(Frame(10, 10, Literals(Pattern(20, 4), {400, 1, 2, kEnd})))
           .Trailer()
           .Bytes(),
       10, 10, false, 20, Pattern(20, 4), 4, 5},
      {"a first code that is no literal",
       GifBuilder(10, 10).Raw(Frame(10, 10, {kClear, 300, 1, kEnd})).Trailer().Bytes(),
       10,
       10,
       false,
       0,
       {},
       4,
       5},
      {"two colours, both decoded: an alpha plane",
       Cut(GifBuilder(8, 8, "GIF89a", false)
               .Raw(Frame(8, 8, Literals(twoInUse, {kEnd}), false, true))
               .Bytes(),
           twoColourCut),
       8, 8, false, 50, twoInUse, -1, 2},
      {"two colours, only the first decoded: the second is transparent",
       Cut(GifBuilder(8, 8, "GIF89a", false)
               .Raw(Frame(8, 8, Literals(zeros, {kEnd}), false, true))
               .Bytes(),
           twoColourCut),
       8, 8, false, 50, zeros, 1, 2},
      // Interlaced rows 0, 4 and 2 come first.
      {"interlaced, cut after three rows",
       GifBuilder(2, 8).Raw(Frame(2, 8, Literals(Pattern(6, 4), {kEnd}), true)).Trailer().Bytes(),
       2, 8, true, 6, Pattern(6, 4), 4, 5},
  };
}

// The image row that holds the data's row r.
uint32_t ImageRow(uint32_t r, uint32_t height, bool interlaced) {
  if (!interlaced) return r;
  constexpr std::pair<uint32_t, uint32_t> kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
  for (const auto& [start, step] : kPasses)
    for (uint32_t y = start; y < height; y += step)
      if (r-- == 0) return y;
  return height;
}

// A frame whose data ends early or is damaged keeps what was decoded before;
// the rest is transparent, by an index no decoded pixel uses or else by an
// alpha plane, and the image says it is incomplete.
TEST(GifDamage, KeepsThePixelsBeforeTheDamageAndMakesTheRestTransparent) {
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.name);
    const CxImage image = LoadFrame(c.bytes, 0);
    ASSERT_TRUE(image.IsValid()) << image.GetLastError();
    EXPECT_EQ(image.IsIncomplete(), c.decoded < c.width * c.height);
    EXPECT_EQ(image.GetTransIndex(), c.transIndex);
    EXPECT_EQ(image.AlphaIsValid(), c.transIndex < 0 && c.decoded < c.width * c.height);
    EXPECT_EQ(image.GetNumColors(), c.colours);
    for (uint32_t p = 0; p < c.width * c.height; ++p) {
      const uint32_t x = p % c.width;
      const uint32_t y = ImageRow(p / c.width, c.height, c.interlaced);
      if (p < c.decoded) {
        ASSERT_EQ(image.GetPixelIndex(x, y), c.indices[p]) << "pixel " << p;
        ASSERT_EQ(image.GetPixelColor(x, y).rgbReserved, 255) << "pixel " << p;
      } else if (c.transIndex >= 0) {
        ASSERT_EQ(image.GetPixelIndex(x, y), c.transIndex) << "pixel " << p;
      } else {
        ASSERT_EQ(image.GetPixelColor(x, y).rgbReserved, 0) << "pixel " << p;
      }
    }
  }
}

// An animation cut part of the way holds the frames up to the cut; only a
// frame cut inside its data is incomplete, and one cut before its data is
// not there.
TEST(GifDamage, AnAnimationCutShortKeepsItsFramesUpToTheCut) {
  const std::vector<uint8_t> first = Frame(10, 10, Literals(Pattern(100, 4), {kEnd}));
  GifBuilder two(10, 10);
  two.Control(5, 0).Raw(first).Control(7, 0);
  const size_t secondControl = two.Bytes().size() - 8;
  two.Raw(first).Trailer();
  const std::vector<uint8_t>& bytes = two.Bytes();
  const size_t secondData = secondControl + 8 + 10 + 1;
  struct Case {
    const char* name;
    size_t keep;
    int32_t frames;
  };
  const Case cases[] = {
      {"inside the second frame's data", secondData + 30, 2},
      {"inside the second frame's control extension", secondControl + 4, 1},
      {"inside the second frame's descriptor", secondControl + 8 + 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> cut = Cut(bytes, c.keep);
    ImageHeader header;
    ASSERT_TRUE(Probe(cut, header));
    EXPECT_EQ(header.numFrames, c.frames);
    const CxImage frame0 = LoadFrame(cut, 0);
    ASSERT_TRUE(frame0.IsValid()) << frame0.GetLastError();
    EXPECT_FALSE(frame0.IsIncomplete());
    EXPECT_EQ(frame0.GetFrameDelay(), 5u);
    EXPECT_EQ(frame0.GetNumFrames(), c.frames);
    const CxImage frame1 = LoadFrame(cut, 1);
    EXPECT_EQ(frame1.IsValid(), c.frames == 2);
    if (c.frames == 2) {
      EXPECT_TRUE(frame1.IsIncomplete());
      EXPECT_EQ(frame1.GetFrameDelay(), 7u);
    }
  }
}

}  // namespace
