#include <gtest/gtest.h>

#include <array>

#include "child_process.h"
#include "cx_image.h"
#include "file_conversion.h"
#include "hostile_corpus.h"
#include "temp_dir.h"

namespace {

// How a child's conversion of one file ended: a FileFailure value, or one of these.
constexpr int kOutputDoesNotDecode = 10;

const char* const kOutputFormats[] = {"JPG", "BMP", "PCX", "GIF", "PNG", "TIF"};

// The stage of a run that touches the pixels, on one file: decode,
// transform, prepare and encode; then the output is decoded again.
int ConvertOne(const std::string& path, const ConversionOptions& options) {
  const PreparedFile file = PrepareFile(path, options);
  if (file.failure != FileFailure::None) return static_cast<int>(file.failure);
  CxImage written;
  if (!written.Decode(file.bytes.data(), file.bytes.size(), file.outputType)) return kOutputDoesNotDecode;
  return 0;
}

std::string Ending(int code) {
  static const std::array<const char*, 5> kNames = {"converted", "open error", "frame open error",
                                                    "transform error", "encode error"};
  if (code >= 0 && code < static_cast<int>(kNames.size())) return kNames[static_cast<size_t>(code)];
  return code == kOutputDoesNotDecode ? "written but undecodable" : "exit " + std::to_string(code);
}

bool Allowed(Verdict verdict, int code) {
  switch (verdict) {
    case Verdict::Converts: return code == 0;
    case Verdict::Fails:
      return code == static_cast<int>(FileFailure::SourceLoad) ||
             code == static_cast<int>(FileFailure::FrameLoad);
    case Verdict::Either: return code >= 0 && code <= static_cast<int>(FileFailure::Encode);
  }
  return false;
}

}  // namespace

// Every hostile file goes through the conversion of one file (turned a
// quarter, into one of the six formats; GIFs stay GIF, so animations take
// their own path) in a child process bounded in time and memory: it
// converts to a file that decodes, or fails cleanly, as its verdict allows,
// and never crashes, hangs or runs out of bounds.
TEST(HostileFiles, ConvertOrFailCleanlyWithinBounds) {
  TempDir dir;
  const std::vector<HostileFile> corpus = MakeHostileCorpus();
  ChildLimits limits;
  // AddressSanitizer keeps freed memory a while and shadows what is used.
  if (UnderAddressSanitizer()) limits.memoryBytes = 3ull << 30;
  for (size_t i = 0; i < corpus.size(); ++i) {
    const HostileFile& file = corpus[i];
    SCOPED_TRACE(file.name);
    const std::string path = dir.File(file.name);
    ASSERT_TRUE(WriteFileBytes(path, file.bytes));
    ConversionOptions options;
    const bool gif = file.name.ends_with(".gif");
    options.szFormat = gif ? "GIF" : kOutputFormats[i % std::size(kOutputFormats)];
    options.SetRotate(true);
    options.nRotateType = kRotateRight90;
    const ChildResult run = RunInChild([&] { return ConvertOne(path, options); }, limits);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut) << run.Describe();
    EXPECT_FALSE(run.memoryExceeded) << run.Describe();
    ASSERT_EQ(run.signal, 0) << run.Describe();
    EXPECT_TRUE(Allowed(file.verdict, run.exitCode))
        << Ending(run.exitCode) << " as " << options.szFormat << "; " << run.Describe();
  }
  RecordProperty("files", static_cast<int>(corpus.size()));
}
