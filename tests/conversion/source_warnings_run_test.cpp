#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif_builder.h"
#include "libtiff_files.h"
#include "run_fixture.h"
#include "test_images.h"

namespace {

using SourceWarnings = ConversionRunTest;

std::vector<uint8_t> Head(const std::vector<uint8_t>& bytes, size_t size) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)};
}

std::string Summary(int files, int converted, int errors) {
  return "\r\n总计文件: " + std::to_string(files) + "; 已转换: " + std::to_string(converted) +
         "; 错误: " + std::to_string(errors) + "。";
}

// A file cut short converts with what was read; the log warns between its
// lines, and the summary counts it converted, not as an error.
TEST_F(SourceWarnings, ACutFileConvertsWithAWarning) {
  const CxImage photo = MakePlasma(64, 48, 2);
  const std::string whole = Put("whole.jpg", photo, kFormatJpeg);
  const std::vector<uint8_t> bytes = ReadFileBytes(whole);
  const std::string cut = In("cut.jpg");
  ASSERT_TRUE(WriteFileBytes(cut, Head(bytes, bytes.size() * 2 / 3)));
  job.sources.push_back(cut);
  job.options.szFormat = "PNG";
  // Cut but only renamed: the bytes are copied as they are, still with the warning.
  const std::string copied = In("copied.jpg");
  ASSERT_TRUE(WriteFileBytes(copied, Head(bytes, bytes.size() / 2)));
  Run();
  job.sources = {copied};
  job.options.szFormat.clear();
  job.options.SetRename(true);
  job.options.szPrefix = "r-";
  RecordingOwner second;
  EXPECT_EQ(ConvertThreadProc(job, second, stop), 0);

  EXPECT_EQ(owner.log, From(whole) + To(Out("whole.PNG")) + From(cut) + kIncompleteWarning +
                           To(Out("cut.PNG")) + Summary(2, 2, 0));
  const CxImage written = Load(Out("cut.PNG"));
  EXPECT_EQ(written.GetWidth(), 64u);
  EXPECT_FALSE(written.IsIncomplete());
  EXPECT_EQ(second.log, From(copied) + kIncompleteWarning + Summary(1, 1, 0));
}

// A GIF cut inside its image data converts with the pixels it holds, the
// rest transparent, and with the same warning.
TEST_F(SourceWarnings, ACutGifConvertsWithItsMissingPixelsTransparent) {
  const std::vector<uint8_t> whole =
      GifBuilder(40, 30).Fill(0, 0, 40, 30, GifBuilder::kBlue).Trailer().Bytes();
  const std::string cut = In("cut.gif");
  ASSERT_TRUE(WriteFileBytes(cut, Head(whole, whole.size() / 2)));
  job.sources.push_back(cut);
  job.options.szFormat = "PNG";
  Run();

  EXPECT_EQ(owner.log, From(cut) + kIncompleteWarning + To(Out("cut.PNG")) + Summary(1, 1, 0));
  const CxImage written = Load(Out("cut.PNG"));
  ASSERT_EQ(written.GetWidth(), 40u);
  const auto transparent = [&](uint32_t x, uint32_t y) {
    return written.GetPixelColor(x, y).rgbReserved == 0 ||
           (written.GetTransIndex() >= 0 && written.GetPixelIndex(x, y) == written.GetTransIndex());
  };
  EXPECT_EQ(written.GetPixelColor(0, 0).rgbBlue, 255);
  EXPECT_FALSE(transparent(0, 0));
  EXPECT_TRUE(transparent(39, 29));
}

// The first page of a multi-page TIFF is the image; the log says the others
// were left out. A one-page file says nothing.
TEST_F(SourceWarnings, AMultiPageTiffConvertsItsFirstPageWithAWarning) {
  auto page = [](uint8_t grey) {
    LibtiffPage p{.width = 8, .height = 4, .photometric = PHOTOMETRIC_MINISBLACK, .samples = 1};
    p.pixels = [grey](uint16_t, uint32_t, uint32_t, uint32_t count) {
      return std::vector<uint8_t>(count, grey);
    };
    return p;
  };
  const std::string three = In("three.tif");
  ASSERT_TRUE(WriteFileBytes(three, WriteTiffWithLibtiff({page(10), page(20), page(30)}, false)));
  const std::string one = In("one.tif");
  ASSERT_TRUE(WriteFileBytes(one, WriteTiffWithLibtiff({page(40)}, false)));
  job.sources = {three, one};
  job.options.szFormat = "PNG";
  Run();

  EXPECT_EQ(owner.log, From(three) + "  警告: 文件共 3 页, 只转换了第一页。\r\n" +
                           To(Out("three.PNG")) + From(one) + To(Out("one.PNG")) +
                           Summary(2, 2, 0));
  EXPECT_EQ(Load(Out("three.PNG")).GetPixelColor(0, 0).rgbRed, 10);
}

}  // namespace
