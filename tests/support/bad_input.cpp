/*
 * Makes damaged copies of valid image files and checks how the decoder takes them. Truncated files
 * must be refused, while files with flipped bits may decode or not, as long as the image ends up
 * in a consistent state.
 */
#include "bad_input.h"

#include <random>

#include "image/cx_image.h"

std::vector<NamedBytes> TruncatedVariants(const std::vector<uint8_t>& valid, size_t headerBytes) {
  std::vector<NamedBytes> out;
  out.emplace_back("empty", std::vector<uint8_t>());
  // Keeps the slice inside the file when it is shorter than its header.
  const size_t head = std::min(headerBytes, valid.size());
  out.emplace_back("header only", std::vector<uint8_t>(valid.begin(), valid.begin() + head));
  for (double f : {0.25, 0.5, 0.75, 0.95}) {
    // The fractions apply to what follows the header: 100 bytes with a header of 20 are cut at 40,
    // 60 and 80, then near the end.
    const size_t cut = head + static_cast<size_t>((valid.size() - head) * f);
    // With nothing after the header, each cut would be the whole valid file.
    if (cut >= valid.size()) continue;
    out.emplace_back("cut at " + std::to_string(cut) + " of " + std::to_string(valid.size()),
                     std::vector<uint8_t>(valid.begin(), valid.begin() + cut));
  }
  return out;
}

::testing::AssertionResult DecodeFailsCleanly(const std::vector<uint8_t>& bytes, uint32_t type,
                                              int32_t frame) {
  CxImage img;
  img.SetFrame(frame);
  if (img.Decode(bytes.data(), bytes.size(), type))
    return ::testing::AssertionFailure() << "decoded " << img.GetWidth() << "x" << img.GetHeight();
  if (img.IsValid() || img.GetWidth() != 0 || img.GetHeight() != 0)
    return ::testing::AssertionFailure() << "image not left empty";
  // A failed decode must not leave state behind that blocks the next use of the object.
  if (!img.Create(2, 2, 24)) return ::testing::AssertionFailure() << "image not reusable";
  return ::testing::AssertionSuccess();
}

void DecodeSurvivesBitFlips(const std::vector<uint8_t>& valid, uint32_t type, int copies,
                            uint32_t seed) {
  std::mt19937 rng(seed);
  for (int i = 0; i < copies; ++i) {
    std::vector<uint8_t> bad = valid;
    // One to eight flips a copy; the same bit may be hit twice and so be restored.
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int f = 0; f < flips && !bad.empty(); ++f)
      bad[rng() % bad.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
    CxImage img;
    if (img.Decode(bad.data(), bad.size(), type)) {
      EXPECT_GT(img.GetWidth(), 0u);
      EXPECT_GT(img.GetHeight(), 0u);
      EXPECT_NE(img.GetDIB(), nullptr);
    } else {
      EXPECT_FALSE(img.IsValid());
    }
  }
}
