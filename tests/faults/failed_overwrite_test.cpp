#include <gtest/gtest.h>

#include "fault_run.h"
#include "test_images.h"

// "覆盖" for a source that is its own output (destination "源目录", format
// kept, no renaming) when the encode then fails: PCX holds at most 65536
// pixels a row, and the resize asks for 70000. The source must stay intact.
TEST(FailedOverwrite, EncodeFailureKeepsTheSourceThatWasToBeReplaced) {
  TempDir dir;
  const std::string self = dir.File("self.pcx");
  ASSERT_TRUE(MakePlasma(10, 10, 5).Save(self, kFormatPcx));
  const std::vector<uint8_t> before = ReadFileBytes(self);
  ConversionJob job;
  job.sources = {self};
  job.options.SetResize(true);
  job.options.nResizeType = ResizeMode::IgnoreRatio;
  job.options.nWidth = 70000;
  job.options.nHeight = 1;
  RecordingOwner owner;
  owner.answers = {{OverwritePolicy::Overwrite, false}};
  std::atomic<bool> stop{false};
  ConvertThreadProc(job, owner, stop);
  EXPECT_EQ(owner.questions.size(), 1u);
  EXPECT_EQ(owner.log, From(self) + kSaveError + Summary(1, 0));
  EXPECT_EQ(ReadFileBytes(self), before);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1u) << "a temporary was left behind";
}
