#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using NamedBytes = std::pair<std::string, std::vector<uint8_t>>;

// Inputs made from a valid file that no decoder may accept: empty, the first
// headerBytes only, and the file cut at several points after its header.
std::vector<NamedBytes> TruncatedVariants(const std::vector<uint8_t>& valid, size_t headerBytes);

// Decoding (frame `frame` of a multi-frame file) must fail, leave the image
// empty, and the image must load a valid image afterwards.
::testing::AssertionResult DecodeFailsCleanly(const std::vector<uint8_t>& bytes, uint32_t type,
                                              int32_t frame = 0);

// Flips bits at random places (a fixed seed) and decodes each damaged copy:
// any result is fine as long as nothing crashes, hangs or reads out of bounds
// (run under the sanitizers), and a success gives a consistent image.
void DecodeSurvivesBitFlips(const std::vector<uint8_t>& valid, uint32_t type, int copies,
                            uint32_t seed);
