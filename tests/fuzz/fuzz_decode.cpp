// libFuzzer entry point for one decoder, chosen at build time by
// QV_FUZZ_TYPE (an ImageFormatType number; 0 exercises format detection).
// The input format is that of CheckFuzzInput: a selector byte, then the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_input.h"
#include "pixel_limit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetPixelLimit(kFuzzPixelLimit);
  if (const char* why = CheckFuzzInput(data, size, QV_FUZZ_TYPE)) {
    std::fprintf(stderr, "inconsistent result: %s\n", why);
    std::abort();
  }
  return 0;
}
