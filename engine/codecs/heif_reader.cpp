#include "codecs/heif_reader.h"

#include <libheif/heif.h>

#include <string>
#include <vector>

#include "codecs/container_metadata.h"
#include "codecs/heif_glue.h"
#include "metadata/exif_orientation.h"

namespace {

struct HeifImage {
  heif_image* image = nullptr;
  ~HeifImage() {
    if (image) heif_image_release(image);
  }
};

bool Fail(CxImage& image, const std::string& why) {
  image.SetLastError("HEIF: " + why);
  return false;
}

void TakeProfile(const heif_image_handle* handle, CxImage& image) {
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  if (type != heif_color_profile_type_rICC && type != heif_color_profile_type_prof) return;
  std::vector<uint8_t> profile(heif_image_handle_get_raw_color_profile_size(handle));
  if (!profile.empty() &&
      heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok)
    image.SetIccProfile(std::move(profile));
}

// The first Exif block and the first XMP block (a "mime" item of type
// application/rdf+xml) of the image.
void TakeMetadata(const heif_image_handle* handle, CxImage& image) {
  const int count = heif_image_handle_get_number_of_metadata_blocks(handle, nullptr);
  if (count <= 0) return;
  std::vector<heif_item_id> ids(static_cast<size_t>(count));
  heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids.data(), count);
  for (heif_item_id id : ids) {
    const char* typeText = heif_image_handle_get_metadata_type(handle, id);
    const char* contentText = heif_image_handle_get_metadata_content_type(handle, id);
    const std::string type = typeText ? typeText : "";
    const std::string content = contentText ? contentText : "";
    const bool exif = type == "Exif" && image.GetExif().empty();
    const bool xmp = type == "mime" && content == "application/rdf+xml" && image.GetXmp().empty();
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if ((!exif && !xmp) || size == 0 || size > kMaxContainerBlockBytes) continue;
    std::vector<uint8_t> block(size);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) continue;
    if (exif) {
      // libheif applies the container's rotation and mirroring, so the EXIF
      // orientation no longer describes the pixels: carried on as it is, it
      // would turn the picture a second time.
      std::vector<uint8_t> tiff = ExifAfterOffset(block.data(), block.size());
      ResetTiffOrientation(tiff.data(), tiff.size());
      image.SetExif(std::move(tiff));
    } else
      image.SetXmp(XmpPacket(block.data(), block.size()));
  }
}

// Copies interleaved red, green, blue (and alpha) rows into the image.
void StorePixels(const uint8_t* plane, size_t stride, bool alpha, CxImage& image) {
  const size_t step = alpha ? 4 : 3;
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    const uint8_t* in = plane + y * stride;
    uint8_t* out = image.ScanLine(y);
    uint8_t* a = alpha ? image.AlphaScanLine(y) : nullptr;
    for (uint32_t x = 0; x < image.GetWidth(); ++x, in += step, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      if (a) a[x] = in[3];
    }
  }
}

}  // namespace

bool DecodeHeifImage(CxFile& in, CxImage& image, uint32_t type) {
  HeifFile file;
  std::string error;
  if (!file.Open(in, error)) return Fail(image, error);
  if (!file.SizeAllowed()) return Fail(image, "image size refused");
  const heif_image_handle* handle = file.Primary();
  const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
  HeifImage decoded;
  const heif_error result = heif_decode_image(
      handle, &decoded.image, heif_colorspace_RGB,
      alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
  if (result.code != heif_error_Ok) return Fail(image, result.message ? result.message : "damaged");
  const int width = heif_image_get_width(decoded.image, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded.image, heif_channel_interleaved);
  int stride = 0;
  const uint8_t* plane =
      heif_image_get_plane_readonly(decoded.image, heif_channel_interleaved, &stride);
  if (!plane || width <= 0 || height <= 0 || stride < width * (alpha ? 4 : 3))
    return Fail(image, "unexpected decoded image");
  // libheif returns what the coded stream holds, which a damaged file lets
  // differ from the size its container declares (and the pixel limit
  // checked): such a file is refused, as a probe would report another size.
  if (static_cast<uint32_t>(width) != file.Width() ||
      static_cast<uint32_t>(height) != file.Height())
    return Fail(image, "the coded image's size differs from the size the file declares");
  if (!image.Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 24, type) ||
      (alpha && !image.AlphaCreate()))
    return false;
  StorePixels(plane, static_cast<size_t>(stride), alpha, image);
  image.SetNumFrames(1);
  TakeProfile(handle, image);
  TakeMetadata(handle, image);
  return true;
}
