#include "fuzz_input.h"

#include <algorithm>

#include "codec.h"
#include "cx_image.h"
#include "cx_image_gif.h"
#include "gif_codec.h"

namespace {

constexpr uint32_t kMinSides[] = {0, 1, 16, 100};
// Decoded images up to this size are encoded again, to exercise the encoders
// on whatever hostile files decode to.
constexpr uint64_t kMaxPixelsToEncode = 64 * 1024;

// Touches every byte a decoded image claims to hold, so that the sanitizers
// see any row, alpha plane or palette shorter than its size says.
const char* ReadWhole(const CxImage& image) {
  if (image.GetWidth() == 0 || image.GetHeight() == 0 || !image.GetDIB()) return "decoded an empty image";
  const uint64_t rowBytes = (static_cast<uint64_t>(image.GetWidth()) * image.GetBpp() + 7) / 8;
  if (image.GetEffWidth() < rowBytes) return "rows shorter than the width";
  volatile uint8_t sink = 0;
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    const uint8_t* row = image.ScanLine(y);
    if (!row) return "a row is missing";
    for (uint32_t i = 0; i < image.GetEffWidth(); ++i) sink = sink ^ row[i];
    if (const uint8_t* alpha = image.AlphaScanLine(y))
      for (uint32_t x = 0; x < image.GetWidth(); ++x) sink = sink ^ alpha[x];
  }
  if (image.GetBpp() <= 8) {
    if (image.GetNumColors() == 0 || image.GetNumColors() > (1u << image.GetBpp()))
      return "palette size does not fit the depth";
    for (uint32_t i = 0; i < image.GetNumColors(); ++i) sink = sink ^ image.GetPaletteColor(i).rgbRed;
  }
  return nullptr;
}

// What our encoder writes, our decoder reads.
const char* EncodeAgain(const CxImage& image) {
  if (static_cast<uint64_t>(image.GetWidth()) * image.GetHeight() > kMaxPixelsToEncode) return nullptr;
  CxMemFile out;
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
  const bool probed = codec->probe(stream, header);
  // A GIF's probe reports the logical screen, not the frame.
  if (!decoded || codec->type == kFormatGif) return nullptr;
  if (!probed) return "the probe refuses a file that decodes";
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

}  // namespace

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
  if (type == kFormatGif || (type == kFormatUnknown && SniffGif(file, fileSize)))
    return DecodeAnimation(file, fileSize, frame);
  return nullptr;
}
