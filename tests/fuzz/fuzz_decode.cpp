// libFuzzer entry point for one decoder, chosen at build time by
// QV_FUZZ_TYPE (an ImageFormatType number; 0 exercises format detection).
// The first input byte selects the frame to decode, so multi-frame parsing
// is reached too; the rest is the file.
#include <cstddef>
#include <cstdint>

#include "codec.h"
#include "cx_image.h"
#include "pixel_limit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Keep allocations small so the fuzzer explores parsers, not the allocator.
  SetPixelLimit(4096ull * 4096ull);
  CxImage image;
  image.SetFrame(data[0] % 4);
  if (image.Decode(data + 1, size - 1, QV_FUZZ_TYPE)) {
    // A decoded image must be consistent enough to be read back in full.
    volatile uint32_t sink = 0;
    for (uint32_t y = 0; y < image.GetHeight(); ++y) sink = sink + image.ScanLine(y)[0];
  }
  CxMemFile stream(data + 1, size - 1);
  ImageHeader header;
  if (const CodecEntry* codec = FindCodec(QV_FUZZ_TYPE)) codec->probe(stream, header);
  return 0;
}
