#pragma once

#include <cstdint>

#include "image/pixel_limit.h"

// Sets the engine's pixel limit for a scope and puts the previous one back,
// also when an assertion ends the test early.
class PixelLimitGuard {
 public:
  explicit PixelLimitGuard(uint64_t limit) : m_saved(GetPixelLimit()) { SetPixelLimit(limit); }
  ~PixelLimitGuard() { SetPixelLimit(m_saved); }
  PixelLimitGuard(const PixelLimitGuard&) = delete;
  PixelLimitGuard& operator=(const PixelLimitGuard&) = delete;

  void Set(uint64_t limit) const { SetPixelLimit(limit); }

 private:
  uint64_t m_saved;
};
