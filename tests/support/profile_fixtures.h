#pragma once

// Colour profiles made by lcms2, as ICC profile bytes. Each is made once
// per process: a saved profile carries the time it was made.

#include <cstdint>
#include <vector>

// The standard sRGB profile.
std::vector<uint8_t> SrgbProfile();
// sRGB's primaries and white but linear tone curves (gamma 1), which
// changes the shown colour of every mid tone.
std::vector<uint8_t> LinearRgbProfile();
// The same primaries with linear curves on the D50 white of the profile
// connection space, so that no white point adaptation is needed.
std::vector<uint8_t> LinearRgbProfileOnD50();
// A grey profile with a linear tone curve, and a Lab profile (neither RGB).
std::vector<uint8_t> LinearGreyProfile();
std::vector<uint8_t> LabProfile();

// A CMYK printing profile (CMYK to Lab and back, perceptual tables) for an
// ink that spreads on paper like newsprint: a dot of 50 per cent covers
// about two thirds, so its colours differ plainly from the ink formula that
// ignores the profile.
std::vector<uint8_t> InkCmykProfile();
// Interleaved R, G, B samples (sRGB) turned into C, M, Y, K samples through a
// CMYK profile; inverted: as Adobe applications store them, 255 no ink.
std::vector<uint8_t> CmykFromSrgb(const std::vector<uint8_t>& rgb,
                                  const std::vector<uint8_t>& cmykProfile, bool inverted);

// The sRGB encoding (IEC 61966-2-1) of a linear value, on 0..255: what a
// pixel under LinearRgbProfile() shows as in sRGB.
int SrgbFromLinear(int value);
