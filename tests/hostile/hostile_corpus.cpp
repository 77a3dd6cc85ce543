#include "hostile_corpus.h"

#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>

#include "bad_input.h"
#include "byte_fields.h"
#include "file_parts.h"
#include "handmade_files.h"
#include "image/image_format_type.h"
#include "modern_format_files.h"
#include "sample_files.h"

namespace {

Bytes Deflate(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
  out.resize(size);
  return out;
}

// --- PNG, by chunks (ISO/IEC 15948, section 5) -----------------------------

// An 8-bit grey PNG whose image data is `rows` zero rows of `rowBytes`
// (filter byte included), however large the header says the image is.
Bytes GreyPng(uint32_t width, uint32_t height, size_t rows, size_t rowBytes) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBe32(header, width);
  PutBe32(header, height);
  header.insert(header.end(), {8, 0, 0, 0, 0});
  PutPngChunk(png, "IHDR", header);
  PutPngChunk(png, "IDAT", Deflate(Bytes(rows * rowBytes, 0)));
  PutPngChunk(png, "IEND", {});
  return png;
}

// The IHDR of a libpng file with a new size and a correct CRC.
Bytes ResizedPng(Bytes png, uint32_t width, uint32_t height) {
  StoreBe32(&png[16], width);
  StoreBe32(&png[20], height);
  FixPngCrc(png, 8);
  return png;
}

// --- TIFF, by hand (TIFF 6.0, section 2) ---------------------------------------

// One 8-bit grey strip; the strip may lie anywhere, the directory may link
// back to itself.
Bytes GreyTiff(uint32_t width, uint32_t height, uint16_t compression, const Bytes& strip,
               uint32_t stripOffset = 0, bool loop = false) {
  Bytes b = GreyTiffDirectories({.width = width,
                                 .height = height,
                                 .compression = compression,
                                 .dataOffset = stripOffset,
                                 .dataCount = static_cast<uint32_t>(strip.size()),
                                 .loop = loop});
  b.insert(b.end(), strip.begin(), strip.end());
  return b;
}

// --- JPEG -----------------------------------------------------------------------

// The frame header (SOF0 or SOF2) given another size.
Bytes SizedJpeg(Bytes jpeg, uint32_t width, uint32_t height) {
  size_t sof = FindJpegMarker(jpeg, 0xC0);
  if (sof == std::string::npos) sof = FindJpegMarker(jpeg, 0xC2);
  StoreBe16(&jpeg[sof + 5], height);
  StoreBe16(&jpeg[sof + 7], width);
  return jpeg;
}

// --- damage of any file -----------------------------------------------------------

Bytes FlipBits(Bytes bytes, size_t from, size_t to, uint32_t seed) {
  std::mt19937 rng(seed);
  to = std::min(to, bytes.size());
  if (from >= to) return bytes;
  for (int i = 0; i < 6; ++i)
    bytes[from + rng() % (to - from)] ^= static_cast<uint8_t>(1u << (rng() % 8));
  return bytes;
}

Bytes RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(count);
  for (uint8_t& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

std::string Slug(std::string text) {
  for (char& c : text)
    if (c == ' ') c = '-';
  return text;
}

struct Format {
  uint32_t type;
  const char* ext;
  // A cut anywhere fails: the reader needs the end of the file.
  bool cutFails;
  const char* bases[2];
};

const Format kFormats[] = {
    {kFormatPng, "png", true, {"png-rgba8-interlaced.png", "png-palette8-trns.png"}},
    {kFormatTiff, "tif", true, {"tiff-rgb-lzw-predictor.tif", "tiff-rgb-tiled.tif"}},
    // A JPEG cut inside its scans keeps the rows read; a GIF cut after a
    // complete frame is read; RLE data may end anywhere; a PCX cut before its
    // palette's marker is grey.
    {kFormatJpeg, "jpg", false, {"jpeg-baseline.jpg", "jpeg-progressive.jpg"}},
    {kFormatGif, "gif", false, {"gif-animation.gif", "gif-still.gif"}},
    {kFormatBmp, "bmp", false, {"bmp-24bit-top-down.bmp", "bmp-rle8.bmp"}},
    {kFormatPcx, "pcx", false, {"pcx-8bit.pcx", "pcx-24bit.pcx"}},
    // The library readers may or may not notice a cut in the last bytes.
    {kFormatWebp, "webp", false, {"webp-animation.webp", "webp-lossy.webp"}},
    {kFormatHeif, "heic", false, {"heif-heic.heic", "heif-heic-alpha.heic"}},
    {kFormatAvif, "avif", false, {"avif-lossless-alpha.avif", "avif-lossy.avif"}},
    {kFormatJxl, "jxl", false, {"jxl-lossy.jxl", "jxl-lossless-alpha.jxl"}},
};

// Bytes before the pixel data starts (or the first scan, for JPEG).
size_t HeaderBytes(uint32_t type, const Bytes& file) {
  switch (type) {
    case kFormatJpeg: return FindJpegMarker(file, 0xDA);
    case kFormatPng: return 33;
    case kFormatTiff: return 8;
    case kFormatGif: return 13;
    case kFormatBmp: return 54;
    default: return 128;
  }
}

const Bytes& SampleBytes(const std::vector<SampleFile>& samples, const std::string& name) {
  static const Bytes kNone;
  for (const SampleFile& s : samples)
    if (s.name == name) return s.bytes;
  return kNone;
}

}  // namespace

std::vector<HostileFile> MakeHostileCorpus() {
  const std::vector<SampleFile> samples = MakeSampleFiles();
  std::vector<HostileFile> corpus;
  auto add = [&](std::string name, Bytes bytes, Verdict verdict) {
    corpus.push_back({std::move(name), std::move(bytes), verdict});
  };
  for (const SampleFile& s : samples) add(s.name, s.bytes, Verdict::Converts);

  for (size_t f = 0; f < std::size(kFormats); ++f) {
    const Format& format = kFormats[f];
    const std::string ext = std::string(".") + format.ext;
    for (const char* baseName : format.bases) {
      const Bytes& base = SampleBytes(samples, baseName);
      const std::string stem = std::string(baseName).substr(0, std::string(baseName).find('.'));
      const size_t header = HeaderBytes(format.type, base);
      for (NamedBytes& cut : TruncatedVariants(base, header)) {
        const bool whole = cut.first == "empty" || cut.first == "header only";
        if (cut.first == "empty" && baseName != format.bases[0]) continue;
        add(stem + "-" + Slug(cut.first) + ext, std::move(cut.second),
            whole || format.cutFails ? Verdict::Fails : Verdict::Either);
      }
      for (uint32_t seed = 1; seed <= 2; ++seed) {
        add(stem + "-flips-in-header-" + std::to_string(seed) + ext,
            FlipBits(base, 0, header, seed), Verdict::Either);
        add(stem + "-flips-in-data-" + std::to_string(seed) + ext,
            FlipBits(base, header, base.size(), seed + 10), Verdict::Either);
      }
    }
    add(std::string("random-bytes") + ext, RandomBytes(3000, static_cast<uint32_t>(f) + 1),
        Verdict::Fails);
    // The file name is only a hint: a file of this format under every other format's extension.
    for (const Format& other : kFormats)
      if (&other != &format)
        add(std::string(format.ext) + "-named-as." + other.ext,
            SampleBytes(samples, format.bases[0]), Verdict::Converts);
  }

  // Impossible and absurd sizes.
  const Bytes& jpeg = SampleBytes(samples, "jpeg-baseline.jpg");
  add("jpeg-height-0.jpg", SizedJpeg(jpeg, 37, 0), Verdict::Fails);
  add("jpeg-65500x65500.jpg", SizedJpeg(jpeg, 65500, 65500), Verdict::Fails);

  const Bytes& png = SampleBytes(samples, "png-rgb8.png");
  add("png-width-0.png", ResizedPng(png, 0, 19), Verdict::Fails);
  add("png-100000x100000.png", ResizedPng(png, 100000, 100000), Verdict::Fails);

  const Bytes& gif = SampleBytes(samples, "gif-bilevel-87a.gif");  // 2-colour table, then the frame
  Bytes gifEmptyFrame = gif, gifHuge = gif;
  StoreLe16(&gifEmptyFrame[19 + 5], 0);
  for (size_t at : {6, 8, 19 + 5, 19 + 7}) StoreLe16(&gifHuge[at], 65535);
  add("gif-frame-width-0.gif", gifEmptyFrame, Verdict::Fails);
  add("gif-65535x65535.gif", gifHuge, Verdict::Fails);

  const Bytes& bmp = SampleBytes(samples, "bmp-rle8.bmp");
  Bytes bmpFlat = bmp, bmpNegative = bmp, bmpHuge = bmp;
  StoreLe32(&bmpFlat[18], 0);
  StoreLe32(&bmpNegative[18], static_cast<uint32_t>(-5));
  for (size_t at : {18, 22}) StoreLe32(&bmpHuge[at], 30000);
  add("bmp-width-0.bmp", bmpFlat, Verdict::Fails);
  add("bmp-width-minus-5.bmp", bmpNegative, Verdict::Fails);
  add("bmp-rle8-30000x30000.bmp", bmpHuge, Verdict::Fails);

  const Bytes& pcx = SampleBytes(samples, "pcx-8bit.pcx");
  Bytes pcxInverted = pcx, pcxHuge = pcx;
  StoreLe16(&pcxInverted[4], 100);  // left edge right of the right edge
  for (size_t at : {8, 10}) StoreLe16(&pcxHuge[at], 65534);
  add("pcx-inverted-window.pcx", pcxInverted, Verdict::Fails);
  add("pcx-65535x65535.pcx", pcxHuge, Verdict::Fails);

  // The newer formats claiming 20 000 x 20 000 in a few kilobytes.
  add("webp-bomb-20000x20000.webp",
      WebpClaiming(SampleBytes(samples, "webp-animation.webp"), 20000, 20000), Verdict::Fails);
  add("heic-bomb-20000x20000.heic",
      HeifClaiming(SampleBytes(samples, "heif-heic.heic"), 20000, 20000), Verdict::Fails);
  add("avif-bomb-20000x20000.avif",
      HeifClaiming(SampleBytes(samples, "avif-lossy.avif"), 20000, 20000), Verdict::Fails);
  add("jxl-bomb-20000x20000.jxl", JxlHeaderClaiming(20000, 1024), Verdict::Fails);

  // Decompression bombs: a few kilobytes claiming gigapixels fail before
  // anything is allocated; those within the pixel limit convert within the
  // memory bound, or fail for the decoder's working memory.
  add("png-bomb-100000x100000.png", GreyPng(100000, 100000, 100, 100001), Verdict::Fails);
  add("png-bomb-4000x4000.png", GreyPng(4000, 4000, 4000, 4001), Verdict::Converts);
  add("tiff-bomb-4000x4000.tif", GreyTiff(4000, 4000, 8, Deflate(Bytes(4000 * 4000, 0))),
      Verdict::Converts);
  Bytes bmpBomb = bmp;
  for (size_t at : {18, 22}) StoreLe32(&bmpBomb[at], 4000);
  add("bmp-rle8-bomb-4000x4000.bmp", bmpBomb, Verdict::Converts);
  add("jpeg-bomb-progressive-4000x4000.jpg",
      SizedJpeg(FlatProgressiveJpeg(64, 64, false), 4000, 4000), Verdict::Converts);
  add("jpeg-bomb-progressive-444-16000x16000.jpg",
      SizedJpeg(FlatProgressiveJpeg(64, 64, true), 16000, 16000), Verdict::Fails);
  add("tiff-bomb-100000x100000.tif", GreyTiff(100000, 100000, 8, Deflate(Bytes(1 << 20, 0))),
      Verdict::Fails);
  add("tiff-width-0.tif", GreyTiff(0, 16, 1, Bytes(16, 0)), Verdict::Fails);
  add("tiff-strip-past-the-end.tif", GreyTiff(64, 64, 1, Bytes(), 1 << 20), Verdict::Fails);
  add("tiff-directory-loop.tif", GreyTiff(16, 16, 1, Bytes(256, 7), 0, true), Verdict::Fails);
  add("gif-10000-frames.gif", OnePixelGif({.frames = 10000, .loop = true}), Verdict::Converts);
  // Scans are allowed by the image size: thousands never, hundreds on a small image only.
  add("jpeg-3000-scans.jpg", RepeatedLastScan(FlatProgressiveJpeg(64, 64, false), 3000),
      Verdict::Fails);
  add("jpeg-1024x1024-300-scans.jpg", RepeatedLastScan(FlatProgressiveJpeg(1024, 1024, false), 290),
      Verdict::Fails);
  add("jpeg-64x64-300-scans.jpg", RepeatedLastScan(FlatProgressiveJpeg(64, 64, false), 290),
      Verdict::Converts);
  return corpus;
}
