#include <gtest/gtest.h>

#include <algorithm>

#include "child_process.h"
#include "codecs/format_names.h"
#include "fuzz_input.h"
#include "hostile_corpus.h"

// Every decoder entry point on every hostile file, as the fuzz targets check
// them but on files of any size and at the default pixel limit, with the type
// its extension gives: at full size, and shrunk on load to 16 pixels (as
// thumbnails are) with the second frame selected; and the metadata read and
// write. Each file is checked in a
// child process bounded in time and memory, which prints the first
// inconsistency found and exits with status 1.
TEST(HostileFiles, DecoderEntryPointsStayWithinBounds) {
  const std::vector<HostileFile> corpus = MakeHostileCorpus();
  // No file of the corpus needs more than a few dozen megabytes decoded; a
  // bomb that is refused must be refused before its memory is touched. The
  // bound is on resident memory only, so that a decoder's attempt to touch
  // more shows as such (an address-space limit would turn it into a clean
  // allocation failure). AddressSanitizer adds its shadow and quarantine.
  ChildLimits limits;
  limits.memoryBytes = (UnderAddressSanitizer() ? 1536ull : 1024ull) << 20;
  limits.limitAddressSpace = false;
  for (const HostileFile& file : corpus) {
    SCOPED_TRACE(file.name);
    const uint32_t type = FormatTypeFromExt(file.name.substr(file.name.rfind('.') + 1));
    const ChildResult run = RunInChild(
        [&] {
          for (const uint8_t selector : {0x00, 0x09}) {
            std::vector<uint8_t> input(file.bytes.size() + 1, selector);
            std::copy(file.bytes.begin(), file.bytes.end(), input.begin() + 1);
            const char* why = CheckFuzzInput(input.data(), input.size(), type);
            if (!why && selector == 0) why = CheckMetadataInput(input.data(), input.size());
            if (why) {
              std::printf("selector %d: %s", selector, why);
              return 1;
            }
          }
          return 0;
        },
        limits);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.Exited(0)) << run.output << "; " << run.Describe();
    EXPECT_FALSE(run.memoryExceeded) << run.Describe();
  }
  RecordProperty("files", static_cast<int>(corpus.size()));
}
