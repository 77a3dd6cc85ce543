/*
 * Generates test images, compares images pixel by pixel, and passes them through the codecs in
 * memory. Random content comes from a generator seeded by the caller, so a repeated call gives the
 * same picture. The comparisons check the sizes first and only then read both images at the same
 * coordinates. The codec helpers report failure through their result, an empty buffer or an image
 * that is not valid, so a test has to check it before using the pixels.
 */
#include "test_images.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "codecs/cx_image_gif.h"

namespace {

// Diamond-square heights in [0, 1] over a (2^k + 1) square grid.
std::vector<double> PlasmaField(uint32_t size, std::mt19937& rng) {
  std::vector<double> f(static_cast<size_t>(size) * size, 0.0);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  auto at = [&](uint32_t x, uint32_t y) -> double& { return f[static_cast<size_t>(y) * size + x]; };
  at(0, 0) = 0.5 + 0.5 * u(rng);
  at(size - 1, 0) = 0.5 + 0.5 * u(rng);
  at(0, size - 1) = 0.5 + 0.5 * u(rng);
  at(size - 1, size - 1) = 0.5 + 0.5 * u(rng);
  double amp = 0.5;
  // Each pass halves the grid spacing and shrinks the random offset: 256, 128 down to 2 for size
  // 257, with amp 0.5, 0.275 and so on. Only a size of 2^k + 1 halves evenly, so that every point
  // is reached.
  for (uint32_t step = size - 1; step > 1; step /= 2, amp *= 0.55) {
    const uint32_t half = step / 2;
    for (uint32_t y = half; y < size; y += step)
      for (uint32_t x = half; x < size; x += step)
        at(x, y) = (at(x - half, y - half) + at(x + half, y - half) + at(x - half, y + half) +
                    at(x + half, y + half)) /
                       4 +
                   amp * u(rng);
    // Fills the midpoints of the edges, whose neighbours include the centres set just above, so
    // that loop must finish first. The start of x alternates by row: with half 128, row 0 sets x =
    // 128 and row 128 sets x = 0 and 256.
    for (uint32_t y = 0; y < size; y += half)
      for (uint32_t x = (y / half) % 2 == 0 ? half : 0; x < size; x += step) {
        // Points on the border have three neighbours instead of four, so the mean divides by the
        // number found.
        double sum = 0;
        int n = 0;
        if (x >= half) {
          sum += at(x - half, y);
          ++n;
        }
        if (x + half < size) {
          sum += at(x + half, y);
          ++n;
        }
        if (y >= half) {
          sum += at(x, y - half);
          ++n;
        }
        if (y + half < size) {
          sum += at(x, y + half);
          ++n;
        }
        at(x, y) = sum / n + amp * u(rng);
      }
  }
  const auto [lo, hi] = std::minmax_element(f.begin(), f.end());
  // Stretches the heights so that the lowest becomes 0 and the highest 1; the floor of 1e-9
  // prevents a division by zero on a flat field.
  const double minV = *lo, range = std::max(1e-9, *hi - *lo);
  for (double& v : f) v = (v - minV) / range;
  return f;
}

// The clamp must come before the cast, as converting a double outside the target's range is
// undefined. The fraction is cut off: 254.9 gives 254.
uint8_t Clamp255(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

}  // namespace

CxImage MakePlasma(uint32_t width, uint32_t height, uint32_t seed) {
  CxImage img;
  if (!img.Create(width, height, 24)) return img;
  // One generator feeds the three fields and then the noise, so adding or reordering a draw
  // changes the picture for every seed. The distributions may also give other values with another
  // standard library.
  std::mt19937 rng(seed);
  // A coarse field, sampled bilinearly, keeps generation fast for large images.
  const uint32_t grid = 257;
  const std::vector<double> r = PlasmaField(grid, rng);
  const std::vector<double> g = PlasmaField(grid, rng);
  const std::vector<double> b = PlasmaField(grid, rng);
  std::normal_distribution<double> noise(0.0, 6.0);
  auto sample = [&](const std::vector<double>& f, double fx, double fy) {
    const auto x0 = static_cast<uint32_t>(fx), y0 = static_cast<uint32_t>(fy);
    // At the last grid line x0 is 256 and x1 is held at 256 too; tx is 0 there, so the repeated
    // point adds nothing.
    const uint32_t x1 = std::min(x0 + 1, grid - 1), y1 = std::min(y0 + 1, grid - 1);
    const double tx = fx - x0, ty = fy - y0;
    auto v = [&](uint32_t x, uint32_t y) { return f[static_cast<size_t>(y) * grid + x]; };
    return (v(x0, y0) * (1 - tx) + v(x1, y0) * tx) * (1 - ty) +
           (v(x0, y1) * (1 - tx) + v(x1, y1) * tx) * ty;
  };
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = img.ScanLine(y);
    const double fy = (grid - 1) * (height > 1 ? static_cast<double>(y) / (height - 1) : 0.0);
    for (uint32_t x = 0; x < width; ++x) {
      const double fx = (grid - 1) * (width > 1 ? static_cast<double>(x) / (width - 1) : 0.0);
      // Hard edges: a diagonal band and a disc with their own tint.
      const bool band = ((x + 2 * y) / std::max(1u, width / 5)) % 3 == 1;
      const double dx = x - width * 0.7, dy = y - height * 0.3;
      const bool disc = dx * dx + dy * dy < (width * 0.12) * (width * 0.12);
      // All three channels get the same noise value, so the grain changes brightness rather than
      // hue before the tints and the clamp.
      const double n = noise(rng);
      double rv = 255 * sample(r, fx, fy) + n, gv = 255 * sample(g, fx, fy) + n,
             bv = 255 * sample(b, fx, fy) + n;
      // At width 500 the band covers x + 2y from 100 to 199, then 400 to 499, and so on: one
      // stripe in three.
      if (band) {
        rv = 0.6 * rv + 90;
        bv *= 0.5;
      }
      // Runs after the band, so where they overlap it works on the tinted values. Red is inverted
      // into a narrow bright range: 0 gives 240 and 255 gives 189.
      if (disc) {
        rv = 240 - 0.2 * rv;
        gv = 30 + 0.2 * gv;
      }
      // The bytes of a 24-bit pixel are stored in the order blue, green, red.
      row[3 * x + 0] = Clamp255(bv);
      row[3 * x + 1] = Clamp255(gv);
      row[3 * x + 2] = Clamp255(rv);
    }
  }
  return img;
}

CxImage MakePaletteImage(uint32_t width, uint32_t height, uint32_t bpp, uint32_t seed,
                         uint32_t paletteSize) {
  CxImage img;
  if (!img.Create(width, height, bpp)) return img;
  const uint32_t n = paletteSize ? paletteSize : (1u << bpp);
  std::mt19937 rng(seed);
  std::vector<RgbQuad> pal(n);
  for (uint32_t i = 0; i < n; ++i)
    pal[i] = RgbQuad{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                     static_cast<uint8_t>(rng()), 0};
  // Flipping the top bit puts the first two entries 128 apart in red, so even a palette of two has
  // two different colours.
  if (n >= 2) pal[1].rgbRed = static_cast<uint8_t>(pal[0].rgbRed ^ 0x80);  // never all grey
  img.SetPalette(pal.data(), n);
  // At x = 4, y = 2 with 16 entries the index is (1 + 14 + 3) % 16 = 2. The modulo only keeps
  // indices below n, so paletteSize must not exceed 1 << bpp.
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      img.SetPixelIndex(x, y, static_cast<uint8_t>((x / 3 + y * 7 + (x * y) % 5) % n));
  return img;
}

CxImage MakeGreyImage(uint32_t width, uint32_t height, uint32_t seed) {
  CxImage img;
  if (!img.Create(width, height, 8)) return img;
  std::mt19937 rng(seed);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = img.ScanLine(y);
    // A ramp from left to right plus noise of 0 to 8. The mask wraps sums above 255, so 255 + 3 is
    // stored as 2.
    for (uint32_t x = 0; x < width; ++x)
      row[x] = static_cast<uint8_t>((x * 255 / std::max(1u, width - 1) + (rng() % 9)) & 0xFF);
  }
  return img;
}

CxImage MakeGreyRamp(uint32_t width, uint32_t height) {
  CxImage img;
  img.Create(width, height, 24);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // The width must be at least 2, as width - 1 is the divisor. Width 5 gives 0, 63, 127, 191,
      // 255.
      const auto v = static_cast<uint8_t>(x * 255 / (width - 1));
      img.SetPixelColor(x, y, RgbQuad{v, v, v, 0});
    }
  return img;
}

CxImage MakeSolidImage(uint32_t width, uint32_t height, RgbQuad colour, uint32_t bpp) {
  CxImage img;
  img.Create(width, height, bpp);
  if (bpp <= 8) {
    // No pixel is written here: the image relies on Create leaving every index at 0, the only
    // palette entry.
    img.SetPalette(&colour, 1);
  } else {
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) img.SetPixelColor(x, y, colour);
  }
  return img;
}

bool SamePixels(const CxImage& a, const CxImage& b, std::string* why) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) {
    if (why)
      *why = "size " + std::to_string(a.GetWidth()) + "x" + std::to_string(a.GetHeight()) + " vs " +
             std::to_string(b.GetWidth()) + "x" + std::to_string(b.GetHeight());
    return false;
  }
  // Scans row by row and stops at the first mismatch; *why is left untouched when the images
  // match.
  for (uint32_t y = 0; y < a.GetHeight(); ++y)
    for (uint32_t x = 0; x < a.GetWidth(); ++x) {
      const RgbQuad ca = a.GetPixelColor(x, y), cb = b.GetPixelColor(x, y);
      if (!(ca == cb)) {
        if (why)
          *why = "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                 std::to_string(ca.rgbRed) + "/" + std::to_string(ca.rgbGreen) + "/" +
                 std::to_string(ca.rgbBlue) + "/" + std::to_string(ca.rgbReserved) + " vs " +
                 std::to_string(cb.rgbRed) + "/" + std::to_string(cb.rgbGreen) + "/" +
                 std::to_string(cb.rgbBlue) + "/" + std::to_string(cb.rgbReserved);
        return false;
      }
    }
  return true;
}

// Alpha is left out, unlike in SamePixels.
int MaxColourDifference(const CxImage& a, const CxImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return 255;
  int worst = 0;
  for (uint32_t y = 0; y < a.GetHeight(); ++y)
    for (uint32_t x = 0; x < a.GetWidth(); ++x) {
      const RgbQuad ca = a.GetPixelColor(x, y), cb = b.GetPixelColor(x, y);
      worst = std::max({worst, std::abs(ca.rgbRed - cb.rgbRed), std::abs(ca.rgbGreen - cb.rgbGreen),
                        std::abs(ca.rgbBlue - cb.rgbBlue)});
    }
  return worst;
}

double Psnr(const CxImage& a, const CxImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || !a.IsValid()) return 0.0;
  double sum = 0;
  for (uint32_t y = 0; y < a.GetHeight(); ++y)
    for (uint32_t x = 0; x < a.GetWidth(); ++x) {
      const RgbQuad ca = a.GetPixelColor(x, y), cb = b.GetPixelColor(x, y);
      const double dr = ca.rgbRed - cb.rgbRed, dg = ca.rgbGreen - cb.rgbGreen,
                   db = ca.rgbBlue - cb.rgbBlue;
      sum += dr * dr + dg * dg + db * db;
    }
  // The mean runs over three components per pixel. If every component is off by 1, mse is 1 and
  // the result about 48.1 dB.
  const double mse = sum / (3.0 * a.GetWidth() * a.GetHeight());
  if (mse == 0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(255.0 * 255.0 / mse);
}

std::vector<uint8_t> EncodeToBytes(const CxImage& image, uint32_t type) {
  CxMemFile mem;
  if (!image.Encode(mem, type)) return {};
  return mem.TakeBuffer();
}

CxImage DecodeFromBytes(const std::vector<uint8_t>& bytes, uint32_t type) {
  CxImage out;
  // The result of Decode is not passed on; callers see a failure by checking the image.
  out.Decode(bytes.data(), bytes.size(), type);
  return out;
}

CxImage RoundTrip(const CxImage& image, uint32_t type) {
  const std::vector<uint8_t> bytes = EncodeToBytes(image, type);
  return bytes.empty() ? CxImage() : DecodeFromBytes(bytes, type);
}

std::vector<uint8_t> EncodeAnimation(CxImageGIF& codec, std::vector<CxImage>& frames,
                                     bool localTables) {
  // The codec takes an array of pointers, which point into frames, so the vector must not be
  // resized before Encode returns.
  std::vector<CxImage*> table;
  for (CxImage& f : frames) table.push_back(&f);
  CxMemFile out;
  if (!codec.Encode(out, table.data(), static_cast<int>(table.size()), localTables)) return {};
  return out.TakeBuffer();
}
