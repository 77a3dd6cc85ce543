// JPEG XL encoding through libjxl: lossy at a distance from the image's JPEG
// quality, lossless at quality 100, grey images as grey; the ICC profile in
// the codestream, EXIF and XMP as boxes of the container. Lossy pixels are
// coded in XYB unless the image has a profile of its own: a reader gets XYB
// pixels in the space it asks for (the engine's asks for sRGB), so the
// profile itself would not come back.
#include <jxl/encode.h>
#include <jxl/encode_cxx.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "codecs/encoder_input.h"
#include "codecs/jxl_codec.h"

namespace {

constexpr int kEffort = 7;  // libjxl's own default
constexpr size_t kFirstOutputBytes = 64 * 1024;

constexpr float kMaxDistance = 25;  // the largest the encoder takes

// The distance cjxl takes for a JPEG-like quality: 1.0 (visually lossless)
// at 90, 0.1 at 100 (which is written losslessly instead), growing faster
// below 30.
float DistanceFor(uint8_t quality) {
  if (quality >= 30) return 0.1f + static_cast<float>(100 - quality) * 0.09f;
  const double distance = 6.4 + std::pow(2.5, (30 - quality) / 5.0) / 6.25;
  return distance < kMaxDistance ? static_cast<float>(distance) : kMaxDistance;
}

bool Ok(JxlEncoderStatus status) { return status == JXL_ENC_SUCCESS; }

// True when the profile's data colour space (ICC.1, 7.2.6) is that of the
// samples; any other profile is left out and the pixels said to be sRGB.
bool ProfileFits(const std::vector<uint8_t>& icc, bool grey) {
  return icc.size() >= 20 && std::memcmp(&icc[16], grey ? "GRAY" : "RGB ", 4) == 0;
}

bool SetBasicInfo(JxlEncoder* enc, const CxImage& image, const EncoderSamples& samples,
                  bool lossless) {
  const bool grey = samples.grey;
  const bool alpha = samples.alpha;
  const std::vector<uint8_t>& icc = image.GetIccProfile();
  const bool ownProfile = ProfileFits(icc, grey);
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = image.GetWidth();
  info.ysize = image.GetHeight();
  info.bits_per_sample = 8;
  info.num_color_channels = grey ? 1 : 3;
  info.num_extra_channels = alpha ? 1 : 0;
  info.alpha_bits = alpha ? 8 : 0;
  info.uses_original_profile = lossless || ownProfile ? JXL_TRUE : JXL_FALSE;
  info.orientation = static_cast<JxlOrientation>(PendingOrientation(image));
  if (!Ok(JxlEncoderSetBasicInfo(enc, &info))) return false;
  if (ownProfile) return Ok(JxlEncoderSetICCProfile(enc, icc.data(), icc.size()));
  JxlColorEncoding srgb;
  JxlColorEncodingSetToSRGB(&srgb, grey ? JXL_TRUE : JXL_FALSE);
  return Ok(JxlEncoderSetColorEncoding(enc, &srgb));
}

// EXIF (its orientation now in the codestream) and XMP as boxes; a file
// with either is written in the container.
bool AddBoxes(JxlEncoder* enc, const CxImage& image) {
  const std::vector<uint8_t> tiff = ExifWithoutOrientation(image);
  const std::string& xmp = image.GetXmp();
  if (tiff.empty() && xmp.empty()) return true;
  if (!Ok(JxlEncoderUseContainer(enc, JXL_TRUE)) || !Ok(JxlEncoderUseBoxes(enc))) return false;
  if (!tiff.empty()) {
    std::vector<uint8_t> box(4, 0);  // offset 0: the TIFF header follows at once
    box.insert(box.end(), tiff.begin(), tiff.end());
    if (!Ok(JxlEncoderAddBox(enc, "Exif", box.data(), box.size(), JXL_FALSE))) return false;
  }
  if (!xmp.empty() &&
      !Ok(JxlEncoderAddBox(enc, "xml ", reinterpret_cast<const uint8_t*>(xmp.data()), xmp.size(),
                           JXL_FALSE)))
    return false;
  JxlEncoderCloseBoxes(enc);
  return true;
}

// Takes the encoder's output in growing pieces and writes it.
bool WriteOutput(JxlEncoder* enc, CxFile& out) {
  try {
    std::vector<uint8_t> buffer(kFirstOutputBytes);
    for (;;) {
      uint8_t* next = buffer.data();
      size_t available = buffer.size();
      const JxlEncoderStatus status = JxlEncoderProcessOutput(enc, &next, &available);
      const size_t produced = buffer.size() - available;
      if (out.Write(buffer.data(), 1, produced) != produced) return false;
      if (status == JXL_ENC_SUCCESS) return true;
      if (status != JXL_ENC_NEED_MORE_OUTPUT) return false;
      if (buffer.size() < 16 * kFirstOutputBytes) buffer.resize(buffer.size() * 2);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool EncodeJxl(CxFile& out, const CxImage& image) {
  EncoderSamples samples;
  if (!TakeSamples(image, true, samples)) return false;
  const bool lossless = image.GetJpegQuality() >= 100;
  const JxlEncoderPtr encoder = JxlEncoderMake(nullptr);
  JxlEncoder* enc = encoder.get();  // no parallel runner: a run converts one file per core
  if (!enc || !SetBasicInfo(enc, image, samples, lossless) || !AddBoxes(enc, image)) return false;
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc, nullptr);
  if (!settings ||
      !Ok(JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, kEffort)))
    return false;
  if (!Ok(lossless ? JxlEncoderSetFrameLossless(settings, JXL_TRUE)
                   : JxlEncoderSetFrameDistance(settings, DistanceFor(image.GetJpegQuality()))))
    return false;
  const JxlPixelFormat format{samples.channels, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  if (!Ok(JxlEncoderAddImageFrame(settings, &format, samples.bytes.data(), samples.bytes.size())))
    return false;
  samples.bytes = std::vector<uint8_t>();  // the encoder keeps its own copy
  JxlEncoderCloseInput(enc);
  return WriteOutput(enc, out);
}
