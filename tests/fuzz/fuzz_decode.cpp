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
  // Keep allocations small so the fuzzer explores parsers, not the allocator.
  SetPixelLimit(4096ull * 4096ull);
  if (const char* why = CheckFuzzInput(data, size, QV_FUZZ_TYPE)) {
    std::fprintf(stderr, "inconsistent result: %s\n", why);
    std::abort();
  }
  return 0;
}
