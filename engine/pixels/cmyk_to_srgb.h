#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Turns rows of 8-bit CMYK samples into the B, G, R rows of a 24-bit image.
// With a usable CMYK ICC profile the colours go through it to sRGB (lcms2,
// perceptual intent), and the image is to be tagged with SrgbIccProfile();
// without one, by the plain ink formula (each colour channel times the
// black channel), whose result stands untagged. Inverted samples (as Adobe
// applications store them, 255 meaning no ink) are taken as such. One
// converter serves one image on one thread.
class CmykToSrgb {
 public:
  CmykToSrgb(const std::vector<uint8_t>& profile, bool inverted);
  ~CmykToSrgb();
  CmykToSrgb(const CmykToSrgb&) = delete;
  CmykToSrgb& operator=(const CmykToSrgb&) = delete;

  // True when the colours go through the profile.
  bool UsesProfile() const { return m_transform != nullptr; }
  void Convert(const uint8_t* cmyk, uint8_t* bgr, uint32_t width) const;

 private:
  void* m_transform = nullptr;  // an lcms2 transform, or null
  bool m_inverted;
};
