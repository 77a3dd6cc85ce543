// HEIC encoding through libheif and its HEVC encoder (libx265): 4:2:0 at the
// image's JPEG quality, alpha as an auxiliary image, the ICC profile, EXIF
// and XMP as items of the file.
#include <libheif/heif.h>

#include <cstring>
#include <string>
#include <vector>

#include "codecs/encoder_input.h"
#include "codecs/heif_codec.h"

namespace {

// x265's own default preset; libheif's default ("slow") takes over twice as
// long for a file a few per cent smaller.
constexpr const char* kPreset = "medium";

struct Owned {
  heif_context* context = nullptr;
  heif_encoder* encoder = nullptr;
  heif_image* image = nullptr;
  heif_image_handle* handle = nullptr;
  heif_encoding_options* options = nullptr;
  ~Owned() {
    if (options) heif_encoding_options_free(options);
    if (handle) heif_image_handle_release(handle);
    if (image) heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    if (context) heif_context_free(context);
  }
};

bool Ok(const heif_error& error) { return error.code == heif_error_Ok; }

heif_error AppendTo(heif_context*, const void* data, size_t size, void* userdata) {
  auto& out = *static_cast<CxFile*>(userdata);
  if (out.Write(data, 1, size) != size)
    return heif_error{heif_error_Encoding_error, heif_suberror_Cannot_write_output_data,
                      "write failed"};
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

bool SetUpEncoder(heif_context* context, uint8_t quality, heif_encoder*& encoder) {
  if (!Ok(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder)))
    return false;
  // One thread: a run converts one file per core already.
  return Ok(heif_encoder_set_lossy_quality(encoder, quality > 100 ? 100 : quality)) &&
         Ok(heif_encoder_set_parameter(encoder, "preset", kPreset)) &&
         Ok(heif_encoder_set_parameter(encoder, "x265:pools", "none")) &&
         Ok(heif_encoder_set_parameter(encoder, "x265:frame-threads", "1"));
}

// The pixels as one interleaved plane, with the image's profile.
bool MakePicture(const CxImage& from, heif_image*& picture) {
  EncoderSamples samples;
  if (!TakeSamples(from, false, samples)) return false;
  const bool alpha = samples.alpha;
  const int width = static_cast<int>(from.GetWidth());
  const int height = static_cast<int>(from.GetHeight());
  if (!Ok(heif_image_create(width, height, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            &picture)) ||
      !Ok(heif_image_add_plane(picture, heif_channel_interleaved, width, height, 8)))
    return false;
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
  if (!plane || stride < 0 || static_cast<size_t>(stride) < samples.rowBytes) return false;
  for (uint32_t y = 0; y < from.GetHeight(); ++y)
    std::memcpy(plane + static_cast<size_t>(y) * static_cast<size_t>(stride),
                &samples.bytes[y * samples.rowBytes], samples.rowBytes);
  const std::vector<uint8_t>& icc = from.GetIccProfile();
  return icc.empty() ||
         Ok(heif_image_set_raw_color_profile(picture, "prof", icc.data(), icc.size()));
}

// The EXIF (its orientation now in the container) and XMP items.
bool AddMetadata(const CxImage& from, heif_context* context, heif_image_handle* handle) {
  const std::vector<uint8_t> exif = ExifWithoutOrientation(from);
  const std::string& xmp = from.GetXmp();
  return (exif.empty() || Ok(heif_context_add_exif_metadata(context, handle, exif.data(),
                                                            static_cast<int>(exif.size())))) &&
         (xmp.empty() || Ok(heif_context_add_XMP_metadata(context, handle, xmp.data(),
                                                          static_cast<int>(xmp.size()))));
}

}  // namespace

bool EncodeHeif(CxFile& out, const CxImage& image) {
  if (!heif_have_encoder_for_format(heif_compression_HEVC)) return false;
  Owned owned;
  owned.context = heif_context_alloc();
  owned.options = heif_encoding_options_alloc();
  if (!owned.context || !owned.options ||
      !SetUpEncoder(owned.context, image.GetJpegQuality(), owned.encoder) ||
      !MakePicture(image, owned.image))
    return false;
  // The orientation the pixels still need becomes the container's rotation
  // and mirroring, which readers apply.
  owned.options->image_orientation = static_cast<heif_orientation>(PendingOrientation(image));
  heif_writer writer{1, AppendTo};
  return Ok(heif_context_encode_image(owned.context, owned.image, owned.encoder, owned.options,
                                      &owned.handle)) &&
         AddMetadata(image, owned.context, owned.handle) &&
         Ok(heif_context_write(owned.context, &writer, &out));
}
