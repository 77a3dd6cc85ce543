/*
 * Feeds arbitrary bytes to the decoders, encoders and metadata code and looks for results that
 * contradict each other. A check returns null when all is consistent, or a short text naming the
 * first contradiction; bytes that are merely refused count as consistent. For image files, one
 * ordinary decode is the reference that the probe, the JPEG planes and the row decoder are held
 * against. Other checks take metadata, colour profiles, GIF blocks or raw JPEG samples, and a
 * table at the end finds each check by its target name.
 */
#include "fuzz_input.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codecs/codec.h"
#include "codecs/cx_image_gif.h"
#include "codecs/gif_blocks.h"
#include "codecs/gif_codec.h"
#include "codecs/jpeg_codec.h"
#include "codecs/jpeg_planes.h"
#include "image/cx_image.h"
#include "image/decoded_rows.h"
#include "image/orientation.h"
#include "libjpeg_files.h"
#include "metadata/colour_profile.h"
#include "metadata/exif_orientation.h"
#include "metadata/metadata.h"

namespace {

// Minimum sides to ask of the decoders, picked by bits 2 and 3 of the selector byte: 0x0C picks
// 100.
constexpr uint32_t kMinSides[] = {0, 1, 16, 100};
// Decoded images up to this size are encoded again, to exercise the encoders
// on whatever hostile files decode to.
constexpr uint64_t kMaxPixelsToEncode = 64 * 1024;

// Touches every byte a decoded image claims to hold, so that the sanitizers
// see any row, alpha plane or palette shorter than its size says.
const char* ReadWhole(const CxImage& image) {
  if (image.GetWidth() == 0 || image.GetHeight() == 0 || !image.GetDIB())
    return "decoded an empty image";
  // Widened to 64 bits before multiplying, so that a huge width cannot wrap to a small row size.
  // The division rounds up: 69 pixels of 1 bit need 9 bytes.
  const uint64_t rowBytes = (static_cast<uint64_t>(image.GetWidth()) * image.GetBpp() + 7) / 8;
  if (image.GetEffWidth() < rowBytes) return "rows shorter than the width";
  // Writes to a volatile have to be carried out, so the compiler cannot drop the reads below
  // although nothing uses their result.
  volatile uint8_t sink = 0;
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    const uint8_t* row = image.ScanLine(y);
    if (!row) return "a row is missing";
    // Runs to the effective width and not just to the last pixel, so the padding has to be
    // readable too.
    for (uint32_t i = 0; i < image.GetEffWidth(); ++i) sink = sink ^ row[i];
    if (const uint8_t* alpha = image.AlphaScanLine(y))
      for (uint32_t x = 0; x < image.GetWidth(); ++x) sink = sink ^ alpha[x];
  }
  if (image.GetBpp() <= 8) {
    // Fewer colours than the depth allows are fine, none or more are not: a 4-bit image may have 1
    // to 16.
    if (image.GetNumColors() == 0 || image.GetNumColors() > (1u << image.GetBpp()))
      return "palette size does not fit the depth";
    for (uint32_t i = 0; i < image.GetNumColors(); ++i)
      sink = sink ^ image.GetPaletteColor(i).rgbRed;
  }
  return nullptr;
}

bool SmallEnoughToEncode(const CxImage& image) {
  // The product is taken in 64 bits; in 32 bits, 65536 x 65536 would wrap to 0 and pass as small.
  return static_cast<uint64_t>(image.GetWidth()) * image.GetHeight() <= kMaxPixelsToEncode;
}

// What our encoder writes, our decoder reads.
const char* EncodeAgain(const CxImage& image) {
  if (!SmallEnoughToEncode(image)) return nullptr;
  CxMemFile out;
  // A refusal to encode is no contradiction. Only output that was really written has to decode
  // again, at the same size.
  if (!image.Encode(out, image.GetType())) return nullptr;
  CxImage again;
  if (!again.Decode(out.GetBuffer(), static_cast<size_t>(out.Size()), image.GetType()))
    return "our own encoding of a decoded image does not decode";
  if (again.GetWidth() != image.GetWidth() || again.GetHeight() != image.GetHeight())
    return "our own encoding changed the size";
  return nullptr;
}

// The probe of the codec the bytes select must agree with a full decode.
const char* Probe(const uint8_t* file, size_t size, uint32_t type, const CxImage* decoded) {
  const CodecEntry* codec = ChooseDecoder(file, std::min(size, kSniffBytes), type);
  if (!codec) return nullptr;
  CxMemFile stream(file, size);
  ImageHeader header;
  // Probes even when the decode failed, so that the probe meets damaged files as well. Its answer
  // is compared only when there is a decoded image to compare it with.
  const bool probed = codec->probe(stream, header);
  // A GIF's probe reports the logical screen, not the frame.
  if (!decoded || codec->type == kFormatGif) return nullptr;
  if (!probed) return "the probe refuses a file that decodes";
  // The probe reports the stored size; the decode turned it upright.
  if (decoded->WasTurnedUpright() && OrientationSwapsSides(header.orientation))
    std::swap(header.width, header.height);
  if (header.width != decoded->GetOriginalWidth() || header.height != decoded->GetOriginalHeight())
    return "the probe and the decode disagree on the size";
  return nullptr;
}

const char* DecodeAnimation(const uint8_t* file, size_t size, int32_t frame) {
  CxImageGIF gif;
  gif.SetFrame(frame);
  CxMemFile stream(file, size);
  if (gif.Decode(stream)) return ReadWhole(gif);
  return gif.IsValid() ? "a failed animation decode left an image" : nullptr;
}

// The sRGB conversion either drops the profile or leaves the image as it was.
const char* ConvertProfile(CxImage& image) {
  // Kept to compare with afterwards, because the conversion works on the caller's image in place.
  const CxImage before = image;
  if (ConvertToSrgb(image)) {
    if (!image.GetIccProfile().empty()) return "the profile was kept after its conversion";
    if (image.GetWidth() != before.GetWidth() || image.GetHeight() != before.GetHeight())
      return "the conversion changed the size";
    return ReadWhole(image);
  }
  // The sizes are compared first: std::equal reads as many bytes from the old pixels as the new
  // image has, and would run past them if they were fewer.
  if (image.GetDIBSize() != before.GetDIBSize() ||
      !std::equal(image.GetDIB(), image.GetDIB() + image.GetDIBSize(), before.GetDIB()))
    return "a failed conversion changed the pixels";
  return nullptr;
}

// A small image of every colour the depth holds, for profiles to act on.
CxImage MakeSmallImage(uint32_t bpp) {
  CxImage image;
  image.Create(16, 16, bpp);
  for (uint32_t y = 0; y < 16; ++y) {
    uint8_t* row = image.ScanLine(y);
    // Values wrap at 256. Row 1 starts 16, 23, 30, so neighbouring bytes differ and the rows start
    // at different values.
    for (uint32_t i = 0; i < image.GetEffWidth(); ++i)
      row[i] = static_cast<uint8_t>(y * 16 + i * 7);
  }
  return image;
}

// Turns for the planes check, picked by bits 4 and 5 of the selector: 0x20 picks kTransverse.
constexpr ImageTurn kTurns[] = {ImageTurn::kRight, ImageTurn::kHalf, ImageTurn::kTransverse,
                                ImageTurn::kMirror};

// A JPEG's planes (for a turn and quality the selector picks) decode where
// the first frame does (frameDecoded, or unknown), fill every row they
// claim, and encode turned.
const char* DecodePlanes(const uint8_t* file, size_t size, uint8_t selector,
                         std::optional<bool> frameDecoded) {
  // With format detection the bytes may be of any format, and those that are not a JPEG have no
  // planes to check.
  if (!SniffJpeg(file, size)) return nullptr;
  const ImageTurn turn = kTurns[(selector >> 4) & 3];
  const int quality = selector & 0x40 ? 95 : 85;
  CxMemFile stream(file, size);
  JpegPlanesReader reader;
  if (!reader.ReadHeader(stream)) return nullptr;
  const StoredSampling held =
      HeldSampling(reader.Sampling(), reader.Width(), reader.Height(), turn, quality);
  if (held == StoredSampling::kOther) return nullptr;
  JpegPlanes planes;
  const bool decoded = reader.ReadPlanes(held, turn, planes);
  // Skipped when frameDecoded is empty, as there is then no decode of the first frame to hold the
  // planes against.
  if (frameDecoded && decoded != *frameDecoded)
    return "the planes and the frame disagree on decoding";
  if (!decoded) return nullptr;
  volatile uint8_t sink = 0;
  for (int p = 0; p < planes.PlaneCount(); ++p) {
    const SamplePlane& plane = planes.planes[static_cast<size_t>(p)];
    // Plane 0 has the full size. The others have it only with full chroma; otherwise their sides
    // are halved and rounded up, so a picture 69 wide needs chroma planes 35 wide.
    const bool full = p == 0 || held == StoredSampling::kFullChroma;
    if (plane.width != (full ? planes.width : (planes.width + 1) / 2) ||
        plane.height != (full ? planes.height : (planes.height + 1) / 2) ||
        plane.stride < plane.width)
      return "a plane of the wrong size";
    for (uint32_t y = 0; y < plane.height; ++y)
      for (uint32_t x = 0; x < plane.width; ++x) sink = sink ^ plane.Row(y)[x];
  }
  if (uint64_t{planes.width} * planes.height > kMaxPixelsToEncode) return nullptr;
  CxMemFile out;
  if (!EncodeJpegPlanes(out, planes, turn, quality, nullptr)) return "the planes do not encode";
  CxImage again;
  if (!again.Decode(out.GetBuffer(), static_cast<size_t>(out.Size()), kFormatJpeg))
    return "the encoded planes do not decode";
  // The planes keep their unturned size and the encoder applies the turn. Planes of 40 x 30 turned
  // by a quarter must therefore decode to an image 30 wide.
  const bool swap = TurnSwapsSides(turn);
  if (again.GetWidth() != (swap ? planes.height : planes.width)) return "the planes turned wrong";
  return nullptr;
}

// The file decoded as rows: every row there, and, unless one way fails,
// the frame decoder's pixels with its depth, palette and transparency.
const char* DecodeAsRows(const uint8_t* file, size_t size, uint32_t type, uint32_t side) {
  CxMemFile stream(file, size);
  DecodeRequest request;
  request.minWidth = request.minHeight = side;
  // Off here and for the frame below, so that both give rows in stored order and row y of one can
  // be compared with row y of the other.
  request.autoOrient = false;
  CxImage facts;
  const std::unique_ptr<DecodedRows> rows = DecodeRows(stream, type, facts, request);
  if (!rows) return facts.IsValid() ? "a refused row decode left its facts" : nullptr;
  CxImage frame;
  frame.SetAutoOrient(false);
  frame.SetDecodeMinSize(side, side);
  const bool decoded = frame.Decode(file, size, type);
  const bool comparable = decoded && frame.GetWidth() == rows->Width() &&
                          frame.GetHeight() == rows->Height() && frame.GetBpp() == facts.GetBpp() &&
                          frame.AlphaIsValid() == facts.AlphaIsValid();
  // Includes the whole last byte of a row, so bits in it past the last pixel have to agree between
  // the two decoders too.
  const size_t rowBytes = (static_cast<size_t>(rows->Width()) * facts.GetBpp() + 7) / 8;
  // Starts false when the two differ in shape, which keeps the loop from reading rows or alpha
  // that the frame lacks. After a mismatch it stays false, yet the remaining rows are still read,
  // so that the sanitizers see each of them.
  bool samePixels = comparable;
  volatile uint8_t sink = 0;
  for (uint32_t y = 0; y < rows->Height(); ++y) {
    const uint8_t* row = rows->Row(y);
    const uint8_t* alpha = rows->AlphaRow(y);
    if (!row) return "a row is missing";
    if ((alpha != nullptr) != facts.AlphaIsValid()) return "alpha rows disagree with the facts";
    for (size_t i = 0; i < rowBytes; ++i) sink = sink ^ row[i];
    if (samePixels)
      samePixels = std::equal(row, row + rowBytes, frame.ScanLine(y)) &&
                   (!alpha || std::equal(alpha, alpha + rows->Width(), frame.AlphaScanLine(y)));
  }
  // Stands before the comparisons, so that a difference counts only when both ways got through the
  // file. Failed is asked after the loop has requested every row.
  if (rows->Failed() || !decoded) return nullptr;  // one way refused the damage
  if (!comparable) return "rows and frame differ in size, depth or alpha";
  // The counts are compared first, which keeps std::equal inside the frame's palette. Only red,
  // green and blue have to match.
  if (facts.GetNumColors() != frame.GetNumColors() ||
      !std::equal(facts.GetPalette(), facts.GetPalette() + facts.GetNumColors(), frame.GetPalette(),
                  [](const RgbQuad& a, const RgbQuad& b) {
                    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen &&
                           a.rgbBlue == b.rgbBlue;
                  }))
    return "rows and frame differ in palette";
  if (facts.GetTransIndex() != frame.GetTransIndex() ||
      facts.GetIccProfile() != frame.GetIccProfile())
    return "rows and frame differ in transparency or profile";
  return samePixels ? nullptr : "rows and frame differ in pixels";
}

// Makes the format a template argument, so that each instance has the plain signature of a
// FuzzCheck and can stand in the table of targets.
template <uint32_t Type>
const char* CheckDecode(const uint8_t* data, size_t size) {
  return CheckFuzzInput(data, size, Type);
}

}  // namespace

// The first byte selects the options and the rest is the file. Bits 0 and 1 give the frame, 2 and
// 3 the minimum side, 4 and 5 the turn and bit 6 the quality of the JPEG planes: 0x56 means frame
// 2, side 1, kHalf and quality 95. Kept findings are replayed through this layout, so changing it
// changes what they exercise. Empty input has no selector and passes.
const char* CheckFuzzInput(const uint8_t* data, size_t size, uint32_t type) {
  if (size < 1) return nullptr;
  const uint8_t selector = data[0];
  const uint8_t* file = data + 1;
  const size_t fileSize = size - 1;
  const int32_t frame = selector & 3;
  const uint32_t side = kMinSides[(selector >> 2) & 3];

  CxImage image;
  image.SetFrame(frame);
  image.SetDecodeMinSize(side, side);
  const bool decoded = image.Decode(file, fileSize, type);
  if (decoded) {
    if (const char* why = ReadWhole(image)) return why;
    if (const char* why = EncodeAgain(image)) return why;
  } else if (image.IsValid() || image.GetWidth() != 0 || image.GetHeight() != 0) {
    return "a failed decode left an image";
  }
  if (const char* why = Probe(file, fileSize, type, decoded ? &image : nullptr)) return why;
  // The planes belong to the first frame. If another frame was asked for, its decode may end
  // differently, so the planes check is told nothing about it.
  if (type == kFormatJpeg || type == kFormatUnknown)
    if (const char* why = DecodePlanes(file, fileSize, selector,
                                       frame == 0 ? std::optional<bool>(decoded) : std::nullopt))
      return why;
  if (decoded && !image.GetIccProfile().empty() && SmallEnoughToEncode(image)) {
    // The conversion changes its argument, so it gets a copy.
    CxImage copy = image;
    if (const char* why = ConvertProfile(copy)) return why;
  }
  if (const char* why = DecodeAsRows(file, fileSize, type, side)) return why;
  // This returns outright, so a check added below it would not run for GIFs.
  if (type == kFormatGif || (type == kFormatUnknown && SniffGif(file, fileSize)))
    return DecodeAnimation(file, fileSize, frame);
  return nullptr;
}

// The first byte modulo 3 picks the output format and the rest is a file to take metadata from.
// The metadata is prepared, written into a tiny image and read back; a file with no readable
// metadata ends the check early, provided that nothing was kept from it.
const char* CheckMetadataInput(const uint8_t* data, size_t size) {
  if (size < 1) return nullptr;
  static constexpr uint32_t kOutputs[] = {kFormatJpeg, kFormatPng, kFormatTiff};
  const uint32_t output = kOutputs[data[0] % 3];
  const uint8_t* file = data + 1;
  const size_t fileSize = size - 1;
  // The results of these two calls are dropped: they run only to show that they get through
  // arbitrary bytes.
  ReadExifOrientation(file, fileSize);
  ReadTiffOrientation(file, fileSize);

  PhotoMetadata metadata;
  if (!ReadPhotoMetadata(file, fileSize, metadata))
    return metadata.Empty() ? nullptr : "a failed read kept metadata";
  if (metadata.exif.size() > kMaxMetadataBlockBytes ||
      metadata.iptc.size() > kMaxMetadataBlockBytes || metadata.xmp.size() > kMaxMetadataBlockBytes)
    return "a metadata block beyond the size limit";
  MetadataReport report;
  MetadataBlocks blocks =
      PrepareMetadataBlocks(metadata, MetadataUpdate{4, 3, true}, output, report);
  // A JPEG segment holds 65533 bytes, with its identifier.
  if (output == kFormatJpeg && (blocks.exif.size() > 65533 - 6 || blocks.xmp.size() > 65533 - 29))
    return "a block larger than its JPEG segment";
  // Copied now, because the blocks are moved into the image below and the read-back still needs
  // something to compare with. Exif is not among the blocks compared.
  const std::string xmp = blocks.xmp;
  const std::vector<uint8_t> iptc = blocks.iptc;
  CxImage small;
  small.Create(4, 3, 24);
  small.SetMetadataToWrite(std::make_shared<const MetadataBlocks>(std::move(blocks)));
  CxMemFile out;
  if (!small.Encode(out, output)) return "cannot encode a small image with the metadata";
  const std::vector<uint8_t> encoded = out.TakeBuffer();
  CxImage written;
  if (!written.Decode(encoded.data(), encoded.size(), output))
    return "metadata written made the file unreadable";
  // What was written reads back.
  PhotoMetadata reread;
  if (!ReadPhotoMetadata(encoded.data(), encoded.size(), reread))
    return "the output reads as no image";
  // The packet and the datasets, raw or patched, come back as prepared.
  if (reread.xmp != xmp) return "the XMP packet written does not read back";
  if (reread.iptc != iptc) return "the IPTC written does not read back";
  return nullptr;
}

// The whole input is the profile, with no selector byte. It is tried on a 24-bit and on an 8-bit
// image, so that pixels holding colours and pixels holding palette indices both go through the
// conversion.
const char* CheckProfileInput(const uint8_t* data, size_t size) {
  CxImage colour = MakeSmallImage(24);
  CxImage palette = MakeSmallImage(8);
  for (CxImage* image : {&colour, &palette}) {
    image->SetIccProfile(std::vector<uint8_t>(data, data + size));
    if (const char* why = ConvertProfile(*image)) return why;
  }
  return nullptr;
}

namespace {

// Compares position, size, delay and disposal but not the bytes, so it says nothing about the
// pixel data.
bool SameFrame(const GifFrameBlock& a, const GifFrameBlock& b) {
  return a.hasImage == b.hasImage && a.left == b.left && a.top == b.top && a.width == b.width &&
         a.height == b.height && a.delay == b.delay && a.disposal == b.disposal;
}

// The one frame of a stand-alone GIF, read again.
const char* CheckStandAlone(const GifFrameBlock& frame, GifFrameBlock& again) {
  GifBlockWalker walker(frame.bytes.data(), frame.bytes.size());
  if (!walker.ExtractFrame(again)) return "a frame cut out cannot be read again";
  // A second extraction has to fail. The first result stays in the caller's block, which is used
  // for further comparison.
  GifFrameBlock more;
  if (walker.ExtractFrame(more)) return "a frame cut out holds two frames";
  return nullptr;
}

}  // namespace

const char* CheckGifBlocksInput(const uint8_t* data, size_t size) {
  GifBlockWalker walker(data, size);
  const int counted = walker.CountFrames(INT_MAX);
  // Counting has moved the walker through the file; the cutting below has to start from the
  // beginning again for the two totals to be comparable.
  walker.Rewind();
  GifFrameBlock frame;
  GifFrameBlock again;
  int cut = 0;
  while (walker.ExtractFrame(frame)) {
    ++cut;
    if (const char* why = CheckStandAlone(frame, again)) return why;
    if (!SameFrame(frame, again)) return "a frame cut out reads as another frame";
    // Changes the frame in place, so it must come after the comparison with the frame as it was
    // cut out. The moved frame is then read again, since it has to remain a GIF of exactly one
    // frame.
    PlaceFrameAtOrigin(frame);
    if (const char* why = CheckStandAlone(frame, again)) return why;
    if (frame.hasImage && (again.left != 0 || again.top != 0)) return "a frame not at the origin";
  }
  return cut == counted ? nullptr : "frames counted and cut out differ";
}

// Compares two ways of writing the same samples as a JPEG, which have to agree byte for byte. Of
// the three header bytes, the first holds grey in bit 0 and full chroma in bit 1, the second gives
// a quality of 1 to 100 and the third a width of 1 to 64.
const char* CheckJpegEntropyInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 3;
  if (size < kHeader) return nullptr;
  const bool grey = (data[0] & 1) != 0;
  const int components = grey ? 1 : 3;
  const uint32_t width = 1u + data[2] % 64u;
  // Only whole rows are used: 100 grey bytes at width 8 make 12 rows, and the last 4 bytes are
  // ignored.
  const size_t rows = (size - kHeader) / components / width;
  // A JPEG stores its height in 16 bits, so 65535 rows is the most it can state.
  if (rows == 0 || rows > 65535) return nullptr;
  JpegSamples samples{width, static_cast<uint32_t>(rows), components, {}};
  samples.data.assign(data + kHeader, data + kHeader + rows * width * components);
  LibjpegOptions options{.space = grey ? JCS_GRAYSCALE : JCS_YCbCr,
                         .fullChroma = (data[0] & 2) != 0,
                         .quality = 1 + data[1] % 100};
  const std::vector<uint8_t> fitted = WriteJpegWithFittedEntropy(samples, options);
  // The only option that differs between the two writers; everything else must stay equal for the
  // bytes to match.
  options.optimize = true;
  return fitted == WriteJpegWithLibjpeg(samples, options) ? nullptr
                                                          : "fitted tables differ from libjpeg's";
}

// Returns null for an unknown name, which the replay of kept findings reports as a failure. That
// replay takes the target from the file name up to the first hyphen, so renaming an entry here
// cuts off the findings kept under its old name.
FuzzCheck FindFuzzCheck(std::string_view target) {
  struct Entry {
    std::string_view name;
    FuzzCheck check;
  };
  static constexpr Entry kTargets[] = {
      {"detect", CheckDecode<kFormatUnknown>}, {"bmp", CheckDecode<kFormatBmp>},
      {"gif", CheckDecode<kFormatGif>},        {"jpeg", CheckDecode<kFormatJpeg>},
      {"png", CheckDecode<kFormatPng>},        {"tiff", CheckDecode<kFormatTiff>},
      {"pcx", CheckDecode<kFormatPcx>},        {"webp", CheckDecode<kFormatWebp>},
      {"heif", CheckDecode<kFormatHeif>},      {"avif", CheckDecode<kFormatAvif>},
      {"jxl", CheckDecode<kFormatJxl>},        {"metadata", CheckMetadataInput},
      {"profile", CheckProfileInput},          {"gifblocks", CheckGifBlocksInput},
      {"jpegentropy", CheckJpegEntropyInput},
  };
  for (const Entry& e : kTargets)
    if (e.name == target) return e.check;
  return nullptr;
}
