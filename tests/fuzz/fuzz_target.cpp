// libFuzzer entry point of one fuzz target, chosen at build time by its name
// (QV_FUZZ_TARGET); the input is what that target's check reads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_input.h"
#include "image/pixel_limit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzCheck check = FindFuzzCheck(QV_FUZZ_TARGET);
  if (!check) std::abort();
  SetPixelLimit(kFuzzPixelLimit);
  if (const char* why = check(data, size)) {
    std::fprintf(stderr, "inconsistent result: %s\n", why);
    std::abort();
  }
  return 0;
}
