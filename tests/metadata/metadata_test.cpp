/*
 * Exercises the path a photo's metadata takes from source bytes to a new file. A test builds a
 * tagged source in memory, reads its EXIF, IPTC and XMP blocks into a PhotoMetadata, and hands
 * that to EncodeWithMetadata with a new picture, its size and a flag saying whether the pixels
 * were turned upright. The result is checked by reading the tags back and by decoding the pixels,
 * often against the same picture encoded without metadata. Later tests feed in damaged blocks,
 * damaged files and several threads at once.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bad_input.h"
#include "image/cx_image.h"
#include "metadata/metadata.h"
#include "photo_fixtures.h"
#include "profile_fixtures.h"
#include "test_images.h"

namespace {

// Orientation 6 rather than 1, so that a reset tag can be told from one carried over. The second
// keyword is not ASCII, which checks that the text encoding survives.
const FixtureTags kEverything = {.orientation = 6,
                                 .camera = true,
                                 .thumbnail = true,
                                 .keywords = {"harbour", "夜景"},
                                 .xmp = true};

// Names the format in test names and failure messages. A value other than JPEG or PNG comes out as
// "Tiff", so a new format needs its own case, or two tests would share a name.
std::string TypeName(uint32_t type) {
  switch (type) {
    case kFormatJpeg: return "Jpeg";
    case kFormatPng: return "Png";
    default: return "Tiff";
  }
}

// A source photo's metadata as read from its bytes.
class MetadataTest : public ::testing::Test {
 protected:
  static PhotoMetadata ReadFrom(const std::vector<uint8_t>& file) { return ReadMetadataOf(file); }
};

// The parameter is the output format; the source stays a JPEG.
class MetadataInto : public MetadataTest, public ::testing::WithParamInterface<uint32_t> {};

// Camera EXIF, IPTC keywords and XMP from a JPEG go into each output format,
// with the output's size, the orientation reset and no thumbnail; the
// output's pixels and colour profile are untouched.
TEST_P(MetadataInto, CarriesEveryBlockAndKeepsPixelsAndProfile) {
  const PhotoMetadata metadata =
      ReadFrom(TaggedFile(MakePlasma(48, 32, 1), kFormatJpeg, kEverything));
  // Stop here if a block was not read, so that a reading failure is not mistaken for a writing
  // one.
  ASSERT_FALSE(metadata.exif.empty());
  ASSERT_FALSE(metadata.iptc.empty());
  ASSERT_FALSE(metadata.xmp.empty());

  CxImage output = MakePlasma(30, 20, 2);
  output.SetIccProfile(LinearRgbProfile());
  // The same picture without metadata is the baseline. JPEG changes pixels, so the decoded output
  // has to be compared with another decoded encoding, not with the picture itself.
  const std::vector<uint8_t> plain = EncodeToBytes(output, GetParam());
  MetadataReport report;
  // 30 x 20 is the output's size and must replace the source's 48 x 32 in the dimension tags. The
  // flag true says the pixels are already upright, so orientation 6 must become 1.
  const std::vector<uint8_t> file =
      EncodeWithMetadata(output, GetParam(), metadata, {30, 20, true}, &report);
  // Only the thumbnail may be reported as dropped; it shows the old picture.
  for (const MetadataNote& note : report.notes)
    EXPECT_TRUE(note.fate != MetadataFate::Dropped || note.part == "thumbnail") << note.part;

  const FoundTags tags = ReadTags(file);
  ASSERT_TRUE(tags.readable);
  EXPECT_EQ(tags.Exif("Exif.Image.Make"), kMake);
  EXPECT_EQ(tags.Exif("Exif.Image.Model"), kModel);
  EXPECT_EQ(tags.Exif("Exif.Photo.DateTimeOriginal"), kTakenAt);
  EXPECT_EQ(tags.Exif("Exif.Photo.ExposureTime"), "1/250");
  EXPECT_EQ(tags.Exif("Exif.GPSInfo.GPSLatitude"), "31/1 14/1 0/1");
  EXPECT_EQ(tags.Exif("Exif.Image.Orientation"), "1");
  EXPECT_EQ(tags.Exif("Exif.Photo.PixelXDimension"), "30");
  EXPECT_EQ(tags.Exif("Exif.Photo.PixelYDimension"), "20");
  EXPECT_EQ(tags.thumbnailBytes, 0u);
  EXPECT_EQ(tags.keywords, (std::vector<std::string>{"harbour", "夜景"}));
  EXPECT_EQ(tags.Xmp("Xmp.dc.creator"), kCreator);
  // The XMP subject has one word while the IPTC list above has two, so merging one block into the
  // other would fail here.
  EXPECT_EQ(tags.Xmp("Xmp.dc.subject"), "harbour");
  EXPECT_EQ(tags.Xmp("Xmp.xmp.Rating"), kRating);
  EXPECT_EQ(tags.Xmp("Xmp.tiff.Orientation"), "1");
  EXPECT_EQ(tags.Xmp("Xmp.exif.PixelXDimension"), "30");

  const CxImage written = DecodeBytes(file);
  EXPECT_TRUE(SamePixels(written, DecodeBytes(plain)));
  EXPECT_EQ(written.GetIccProfile(), output.GetIccProfile());
  EXPECT_EQ(written.GetExifOrientation(), 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, MetadataInto,
                         ::testing::Values(kFormatJpeg, kFormatPng, kFormatTiff),
                         [](const ::testing::TestParamInfo<uint32_t>& i) {
                           return TypeName(i.param);
                         });

TEST_F(MetadataTest, OrientationStaysWhenThePixelsWereNotTurned) {
  const PhotoMetadata metadata =
      ReadFrom(TaggedFile(MakePlasma(48, 32, 1), kFormatJpeg, kEverything));
  // With the flag false the pixels still need their turn, so the 6 must survive in both EXIF and
  // XMP; a reset in either would leave viewers showing the picture sideways.
  const std::vector<uint8_t> file =
      EncodeWithMetadata(MakePlasma(32, 48, 3), kFormatJpeg, metadata, {32, 48, false});
  const FoundTags tags = ReadTags(file);
  EXPECT_EQ(tags.Exif("Exif.Image.Orientation"), "6");
  EXPECT_EQ(tags.Xmp("Xmp.tiff.Orientation"), "6");
  EXPECT_EQ(DecodeBytes(file).GetExifOrientation(), 6);
}

// A TIFF's tags describe its own strips; in another file they would lie.
TEST_F(MetadataTest, TiffStorageTagsStayBehind) {
  const PhotoMetadata metadata =
      ReadFrom(TaggedFile(MakePaletteImage(40, 30, 8), kFormatTiff, {.camera = true}));
  const std::vector<uint8_t> jpeg =
      EncodeWithMetadata(MakePlasma(20, 10, 4), kFormatJpeg, metadata, {20, 10, false});
  const FoundTags tags = ReadTags(jpeg);
  // Finding the model first proves that the EXIF block was written, so the tags missing below were
  // filtered out and not lost with the whole block.
  EXPECT_EQ(tags.Exif("Exif.Image.Model"), kModel);
  for (const char* key :
       {"Exif.Image.ImageWidth", "Exif.Image.ImageLength", "Exif.Image.BitsPerSample",
        "Exif.Image.Compression", "Exif.Image.StripOffsets", "Exif.Image.RowsPerStrip",
        "Exif.Image.StripByteCounts", "Exif.Image.ColorMap",
        "Exif.Image.PhotometricInterpretation"})
    EXPECT_EQ(tags.exif.count(key), 0u) << key;

  // And into a TIFF, the output keeps its own.
  CxImage grey = MakeGreyImage(20, 10, 5);
  // The grey picture differs from the palette source in size and kind, so storage tags copied from
  // the source would spoil the decoding.
  const std::vector<uint8_t> tiff =
      EncodeWithMetadata(grey, kFormatTiff, metadata, {20, 10, false});
  EXPECT_EQ(ReadTags(tiff).Exif("Exif.Image.Model"), kModel);
  EXPECT_TRUE(SamePixels(DecodeBytes(tiff), grey));
}

// JPEG holds at most 64 KiB of XMP; PNG and TIFF take more.
TEST_F(MetadataTest, ABlockTheOutputCannotHoldIsLeftOut) {
  std::vector<uint8_t> source = TaggedFile(MakePlasma(48, 32, 1), kFormatPng,
                                           {.camera = true, .keywords = {"k"}, .xmp = true});
  PhotoMetadata metadata = ReadFrom(source);
  // Inserted just before the closing tag, so the packet stays well formed and only its size is at
  // fault: 100000 characters against 65536 bytes. If the tag were not found, insert would throw.
  metadata.xmp.insert(metadata.xmp.find("</rdf:RDF>"),
                      "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                      "<dc:source>" +
                          std::string(100000, 'x') + "</dc:source></rdf:Description>");

  const std::vector<uint8_t> plain = EncodeToBytes(MakePlasma(30, 20, 2), kFormatJpeg);
  MetadataReport report;
  const std::vector<uint8_t> jpeg =
      EncodeWithMetadata(MakePlasma(30, 20, 2), kFormatJpeg, metadata, {30, 20, false}, &report);
  EXPECT_TRUE(HasNote(report, "XMP", MetadataFate::Dropped));
  const FoundTags inJpeg = ReadTags(jpeg);
  EXPECT_EQ(inJpeg.Exif("Exif.Image.Make"), kMake);
  EXPECT_EQ(inJpeg.keywords, std::vector<std::string>{"k"});
  EXPECT_TRUE(inJpeg.xmp.empty());
  EXPECT_TRUE(SamePixels(DecodeBytes(jpeg), DecodeBytes(plain)));

  // The same oversized metadata goes into a PNG, and the full length read back shows that it was
  // not cut short.
  const std::vector<uint8_t> png =
      EncodeWithMetadata(MakePlasma(30, 20, 2), kFormatPng, metadata, {30, 20, false});
  EXPECT_EQ(ReadTags(png).Xmp("Xmp.dc.source").size(), 100000u);
}

TEST_F(MetadataTest, DamagedBlocksAreLeftOut) {
  const std::vector<uint8_t> plain = EncodeToBytes(MakePlasma(30, 20, 2), kFormatPng);
  PhotoMetadata damaged;
  // A little-endian TIFF header whose directory offset, 0xFFFFFFF0, points far past the 11 bytes
  // present.
  damaged.exif = {'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3};
  // The length field claims far more than the single byte that follows it.
  damaged.iptc = {0x1C, 2, 25, 0xFF, 0xFF, 'a'};
  damaged.xmp = "<x:xmpmeta><rdf:RDF><unclosed";
  MetadataReport report;
  std::vector<uint8_t> file =
      EncodeWithMetadata(MakePlasma(30, 20, 2), kFormatPng, damaged, {30, 20, false}, &report);
  for (const char* part : {"EXIF", "IPTC", "XMP"})
    EXPECT_TRUE(HasNote(report, part, MetadataFate::Dropped)) << part;
  EXPECT_TRUE(SamePixels(DecodeBytes(file), DecodeBytes(plain)));
  const FoundTags none = ReadTags(file);
  EXPECT_TRUE(none.exif.empty() && none.keywords.empty() && none.xmpPacket.empty());

  // The sound block among them still goes in.
  damaged.xmp = ReadFrom(TaggedFile(MakePlasma(8, 8, 1), kFormatJpeg, {.xmp = true})).xmp;
  // Only the XMP was replaced; EXIF and IPTC are still damaged, so this shows that each block is
  // judged on its own.
  file = EncodeWithMetadata(MakePlasma(30, 20, 2), kFormatPng, damaged, {30, 20, false});
  EXPECT_EQ(ReadTags(file).Xmp("Xmp.xmp.Rating"), kRating);
}

TEST_F(MetadataTest, FilesWithoutMetadata) {
  EXPECT_TRUE(ReadFrom(EncodeToBytes(MakePlasma(8, 8, 1), kFormatPng)).Empty());

  PhotoMetadata metadata;
  // Filled beforehand, so the check below proves that a failed read clears old contents instead of
  // leaving them.
  metadata.xmp = "stale";
  EXPECT_FALSE(ReadPhotoMetadata(nullptr, 0, metadata));
  EXPECT_TRUE(metadata.Empty());
  const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  EXPECT_FALSE(ReadPhotoMetadata(text.data(), text.size(), metadata));
  EXPECT_TRUE(metadata.Empty());

  // Nothing to write makes no block and no note.
  MetadataReport report;
  // Even with the upright flag set, no orientation or size tags are made up for a photo that had
  // none.
  EXPECT_TRUE(PrepareMetadataBlocks(PhotoMetadata{}, {1, 1, true}, kFormatJpeg, report).Empty());
  EXPECT_TRUE(report.Empty());
}

// Whatever a damaged source holds, reading its metadata succeeds or fails
// cleanly, and writing what was read leaves an output that decodes.
TEST_F(MetadataTest, DamagedSourcesReadAndWriteCleanly) {
  for (uint32_t type : {kFormatJpeg, kFormatPng, kFormatTiff}) {
    const std::vector<uint8_t> valid = TaggedFile(MakePlasma(24, 16, 7), type, kEverything);
    std::vector<std::vector<uint8_t>> damaged;
    for (const NamedBytes& variant : TruncatedVariants(valid, 32))
      damaged.push_back(variant.second);
    // Seeded with the format, so each run damages the same bits and a failure can be repeated.
    std::mt19937 rng(type);
    for (int i = 0; i < 60; ++i) {
      std::vector<uint8_t> bytes = valid;
      // Up to four single bits change; two flips may hit the same bit and cancel out.
      for (int flip = 0; flip < 4; ++flip)
        bytes[rng() % bytes.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
      damaged.push_back(std::move(bytes));
    }
    for (const std::vector<uint8_t>& bytes : damaged) {
      PhotoMetadata metadata;
      if (!ReadPhotoMetadata(bytes.data(), bytes.size(), metadata)) {
        EXPECT_TRUE(metadata.Empty());
        continue;
      }
      // The picture is a fresh one, so a decoding failure below comes from the metadata and not
      // from the source's damaged pixels.
      const std::vector<uint8_t> output =
          EncodeWithMetadata(MakePlasma(8, 8, 1), type, metadata, {8, 8, true});
      CxImage image;
      EXPECT_TRUE(image.Decode(output.data(), output.size(), type)) << TypeName(type);
    }
  }
}

// Conversions run on several threads; exiv2's XMP toolkit keeps global state.
TEST_F(MetadataTest, ManyThreadsAtOnce) {
  const std::vector<uint8_t> source = TaggedFile(MakePlasma(48, 32, 1), kFormatJpeg, kEverything);
  const CxImage plain = MakePlasma(16, 16, 2);
  constexpr int kThreads = 4, kRounds = 8;
  // Sized before the threads start, so the vector never reallocates and each round writes its own
  // slot without a lock: thread 3, round 7 uses 3 * 8 + 7 = 31, the last one.
  std::vector<std::vector<uint8_t>> outputs(kThreads * kRounds);
  std::vector<std::thread> threads;
  // The index t is captured by value because the loop goes on changing it while the threads run.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        PhotoMetadata metadata;
        if (ReadPhotoMetadata(source.data(), source.size(), metadata))
          outputs[t * kRounds + r] =
              EncodeWithMetadata(plain, kFormatPng, metadata, {16, 16, true});
      }
    });
  // The outputs may be read only after the joins, and a thread still joinable when destroyed would
  // end the program.
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<uint8_t>& out : outputs) {
    const FoundTags tags = ReadTags(out);
    EXPECT_EQ(tags.Exif("Exif.Image.Model"), kModel);
    EXPECT_EQ(tags.Xmp("Xmp.dc.creator"), kCreator);
  }
}

}  // namespace
