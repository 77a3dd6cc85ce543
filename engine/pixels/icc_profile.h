#pragma once

#include <cstdint>
#include <vector>

// Facts about embedded ICC profiles that the codecs need: which colour space
// a profile describes (read from its header), and the sRGB profile that
// pixels converted to sRGB are tagged with.

enum class IccSpace { None, Grey, Rgb, Cmyk, Other };

// The data colour space of the profile (ICC.1, section 7.2.6), None for an
// empty or too short profile.
IccSpace IccProfileSpace(const std::vector<uint8_t>& profile);

// True when a profile of that space may be written beside pixels stored as
// grey (greyPixels) or as RGB: the one rule every encoder follows.
bool ProfileFitsPixels(const std::vector<uint8_t>& profile, bool greyPixels);

// lcms2's sRGB profile as bytes, made once per process; thread-safe.
const std::vector<uint8_t>& SrgbIccProfile();
