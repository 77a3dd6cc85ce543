// JPEG XL decoding through libjxl. The decoder hands over the pixels row by
// row through a callback, straight into the image rows; the colour profile
// and the Exif and XMP boxes come as events of the same pass.
#include <jxl/decode.h>
#include <jxl/decode_cxx.h>

#include <cstring>
#include <string>
#include <vector>

#include "codecs/compressed_input.h"
#include "codecs/container_metadata.h"
#include "codecs/jxl_codec.h"
#include "image/pixel_limit.h"

namespace {

constexpr size_t kFirstBoxBytes = 64 * 1024;

// A metadata box being read: its type and the bytes received so far.
struct BoxReader {
  char type[4] = {};
  std::vector<uint8_t> bytes;
  bool active = false;
};

struct JxlDecode {
  CxImage& image;
  JxlBasicInfo info{};
  JxlPixelFormat format{};
  BoxReader box;
  // The boxes may come before the image is made, which starts it afresh.
  std::vector<uint8_t> exif;
  std::string xmp;
  bool haveImage = false;
};

bool IsSrgb(const JxlColorEncoding& c) {
  const bool srgbTransfer = c.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
  if (c.color_space == JXL_COLOR_SPACE_GRAY)
    return srgbTransfer && c.white_point == JXL_WHITE_POINT_D65;
  return c.color_space == JXL_COLOR_SPACE_RGB && srgbTransfer &&
         c.white_point == JXL_WHITE_POINT_D65 && c.primaries == JXL_PRIMARIES_SRGB;
}

// The pixels of one row part, in the format asked for, into the image.
void StoreRun(void* opaque, size_t x, size_t y, size_t count, const void* pixels) {
  JxlDecode& d = *static_cast<JxlDecode*>(opaque);
  CxImage& image = d.image;
  if (y >= image.GetHeight() || x >= image.GetWidth()) return;
  if (count > image.GetWidth() - x) count = image.GetWidth() - x;
  const auto* in = static_cast<const uint8_t*>(pixels);
  const uint32_t channels = d.format.num_channels;
  uint8_t* row = image.ScanLine(static_cast<uint32_t>(y));
  uint8_t* alpha = image.AlphaScanLine(static_cast<uint32_t>(y));
  for (size_t i = 0; i < count; ++i, in += channels) {
    if (channels <= 2) {
      row[x + i] = in[0];
    } else {
      uint8_t* out = row + 3 * (x + i);
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
    if (alpha && (channels == 2 || channels == 4)) alpha[x + i] = in[channels - 1];
  }
}

bool Fail(CxImage& image, const char* why) {
  image.SetLastError(std::string("JPEG XL: ") + why);
  return false;
}

bool OnBasicInfo(JxlDecoder* dec, JxlDecode& d) {
  if (JxlDecoderGetBasicInfo(dec, &d.info) != JXL_DEC_SUCCESS) return Fail(d.image, "bad header");
  if (!IsImageSizeAllowed(d.info.xsize, d.info.ysize)) return Fail(d.image, "image size refused");
  const bool grey = d.info.num_color_channels == 1;
  const bool alpha = d.info.alpha_bits > 0;
  d.format = {grey ? (alpha ? 2u : 1u) : (alpha ? 4u : 3u), JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  if (alpha) JxlDecoderSetUnpremultiplyAlpha(dec, JXL_TRUE);
  return true;
}

// Pixels coded in the XYB space can be had in any space: ask for sRGB. Other
// pixels come in their own space, described by their profile.
void OnColourEncoding(JxlDecoder* dec, JxlDecode& d) {
  if (!d.info.uses_original_profile) {
    JxlColorEncoding srgb{};
    srgb.color_space = d.info.num_color_channels == 1 ? JXL_COLOR_SPACE_GRAY : JXL_COLOR_SPACE_RGB;
    srgb.white_point = JXL_WHITE_POINT_D65;
    srgb.primaries = JXL_PRIMARIES_SRGB;
    srgb.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
    srgb.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
    JxlDecoderSetPreferredColorProfile(dec, &srgb);
  }
}

void TakeProfile(JxlDecoder* dec, CxImage& image) {
  JxlColorEncoding encoding{};
  if (JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) ==
          JXL_DEC_SUCCESS &&
      IsSrgb(encoding))
    return;
  size_t size = 0;
  if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
          JXL_DEC_SUCCESS ||
      size == 0 || size > kMaxContainerBlockBytes)
    return;
  std::vector<uint8_t> profile(size);
  if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, profile.data(),
                                     size) == JXL_DEC_SUCCESS)
    image.SetIccProfile(std::move(profile));
}

bool OnImageBuffer(JxlDecoder* dec, JxlDecode& d) {
  CxImage& image = d.image;
  const uint32_t bpp = d.format.num_channels <= 2 ? 8 : 24;
  if (!image.Create(d.info.xsize, d.info.ysize, bpp, kFormatJxl)) return false;
  if (d.info.alpha_bits > 0 && !image.AlphaCreate()) return false;
  TakeProfile(dec, image);
  return JxlDecoderSetImageOutCallback(dec, &d.format, StoreRun, &d) == JXL_DEC_SUCCESS ||
         Fail(image, "cannot deliver the pixels");
}

// Ends the box being read, keeping an Exif or XMP box that arrived whole.
void FinishBox(JxlDecoder* dec, JxlDecode& d) {
  BoxReader& box = d.box;
  if (!box.active) return;
  box.active = false;
  box.bytes.resize(box.bytes.size() - JxlDecoderReleaseBoxBuffer(dec));
  if (std::memcmp(box.type, "Exif", 4) == 0 && d.exif.empty())
    d.exif = ExifAfterOffset(box.bytes.data(), box.bytes.size());
  else if (std::memcmp(box.type, "xml ", 4) == 0 && d.xmp.empty())
    d.xmp = XmpPacket(box.bytes.data(), box.bytes.size());
}

// Reads Exif and "xml " boxes (ISO/IEC 18181-2), decompressed when they are
// Brotli-compressed; other boxes pass.
void OnBox(JxlDecoder* dec, JxlDecode& d) {
  BoxReader& box = d.box;
  if (JxlDecoderGetBoxType(dec, box.type, JXL_TRUE) != JXL_DEC_SUCCESS) return;
  if (std::memcmp(box.type, "Exif", 4) != 0 && std::memcmp(box.type, "xml ", 4) != 0) return;
  box.bytes.assign(kFirstBoxBytes, 0);
  box.active = JxlDecoderSetBoxBuffer(dec, box.bytes.data(), box.bytes.size()) == JXL_DEC_SUCCESS;
}

// A box larger than its buffer: doubled, up to the largest block kept.
void GrowBox(JxlDecoder* dec, JxlDecode& d) {
  BoxReader& box = d.box;
  const size_t filled = box.bytes.size() - JxlDecoderReleaseBoxBuffer(dec);
  if (box.bytes.size() * 2 > kMaxContainerBlockBytes) {
    box.active = false;
    box.bytes.clear();
    return;
  }
  box.bytes.resize(box.bytes.size() * 2);
  JxlDecoderSetBoxBuffer(dec, box.bytes.data() + filled, box.bytes.size() - filled);
}

}  // namespace

bool DecodeJxl(CxFile& in, CxImage& image, const DecodeRequest&) {
  std::vector<uint8_t> file;
  if (!ReadCompressedInput(in, file, image, "JPEG XL")) return false;
  const JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
  JxlDecoder* dec = decoder.get();
  const int events = JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE | JXL_DEC_BOX;
  if (!dec || JxlDecoderSubscribeEvents(dec, events) != JXL_DEC_SUCCESS ||
      JxlDecoderSetKeepOrientation(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec, file.data(), file.size()) != JXL_DEC_SUCCESS)
    return Fail(image, "cannot start the decoder");
  JxlDecoderSetDecompressBoxes(dec, JXL_TRUE);
  JxlDecoderCloseInput(dec);
  JxlDecode d{image, {}, {}, {}, {}, {}, false};
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
    if (status != JXL_DEC_BOX_NEED_MORE_OUTPUT) FinishBox(dec, d);
    switch (status) {
      case JXL_DEC_BASIC_INFO:
        if (!OnBasicInfo(dec, d)) return false;
        break;
      case JXL_DEC_COLOR_ENCODING: OnColourEncoding(dec, d); break;
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
        // A further frame of an animation: the first one is the image.
        if (d.haveImage) break;
        if (!OnImageBuffer(dec, d)) return false;
        continue;
        break;
      case JXL_DEC_FULL_IMAGE: d.haveImage = true; break;
      case JXL_DEC_BOX: OnBox(dec, d); break;
      case JXL_DEC_BOX_NEED_MORE_OUTPUT: GrowBox(dec, d); break;
      case JXL_DEC_SUCCESS: break;
      case JXL_DEC_NEED_MORE_INPUT: return Fail(image, "file ends early");
      default: return Fail(image, "damaged file");
    }
    if (status == JXL_DEC_SUCCESS || status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) break;
  }
  if (!d.haveImage) return Fail(image, "no image");
  image.SetExifOrientation(d.info.orientation);
  image.SetExif(std::move(d.exif));
  image.SetXmp(std::move(d.xmp));
  return true;
}
