#include "viewer_picture.h"

#include <QtGlobal>

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "codecs/codec.h"
#include "image/cx_image.h"
#include "image/pixel_rows.h"
#include "paths.h"
#include "preview_steps.h"

// RGB32 and ARGB32 are stored blue, green, red, alpha on little-endian
// machines, the order the engine's row reader writes.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the display conversion assumes little-endian");

namespace {

constexpr size_t kBytesPerPixel = 4;

// The size a shrink on load delivers: the smallest of the JPEG decoder's
// scales m/8 that still covers the minimum.
uint64_t ShrunkPixels(uint32_t width, uint32_t height, ScreenSize minimum) {
  for (uint64_t m = 1; m < 8; ++m) {
    const uint64_t w = (width * m + 7) / 8;
    const uint64_t h = (height * m + 7) / 8;
    if (w >= static_cast<uint64_t>(minimum.width) && h >= static_cast<uint64_t>(minimum.height))
      return w * h;
  }
  return uint64_t{width} * height;
}

bool Fits(uint64_t pixels, size_t maxBytes) {
  return maxBytes == SIZE_MAX || pixels <= maxBytes / kBytesPerPixel;
}

// The least size a preview decodes a still at, as a run does; nothing for
// the full size.
std::optional<ScreenSize> PreviewDecodeSize(const ImageHeader& header,
                                            const PreviewSteps& preview) {
  const PixelSize size = preview.DecodeSize(header);
  if (size.width <= 0 || size.height <= 0) return {};
  return ScreenSize{size.width, size.height};
}

// The fitted size a shrink on load may go down to, or nothing when the
// picture is to be decoded at full size.
std::optional<ScreenSize> ShrinkMinimum(const ImageHeader& header, const PictureRequest& request) {
  if (header.type != kFormatJpeg || request.preview || request.fitScreen.width <= 0) return {};
  const int w = static_cast<int>(header.width);
  const int h = static_cast<int>(header.height);
  const ScreenSize fitted = FitSize(w, h, request.fitScreen);
  if (fitted.width >= w && fitted.height >= h) return {};
  return fitted;
}

// The formats whose files of two or more frames the animated control plays.
bool PlaysAnimated(uint32_t type) { return type == kFormatGif || type == kFormatWebp; }

// An animation as it plays: the file itself, or in a preview its frames
// converted; a conversion that fails shows as an undecodable file.
void MakeAnimation(ViewerPicture& picture, uint32_t type, uint32_t width, uint32_t height,
                   const PictureRequest& request) {
  picture.kind = ViewerPicture::Kind::Animation;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  if (!request.preview) return;
  AnimationResult converted = request.preview->ConvertAnimation(picture.path, type, picture.frames);
  if (converted.failure != FileFailure::None)
    picture.kind = ViewerPicture::Kind::Undecodable;
  else
    picture.animation = std::move(converted.bytes);
}

void Decode(ViewerPicture& picture, const std::optional<ScreenSize>& decodeSize,
            const PictureRequest& request) {
  CxImage image;
  if (decodeSize)
    image.SetDecodeMinSize(static_cast<uint32_t>(decodeSize->width),
                           static_cast<uint32_t>(decodeSize->height));
  if (!image.Load(picture.path, kFormatUnknown)) {
    picture.kind = ViewerPicture::Kind::Undecodable;
    return;
  }
  picture.frames = image.GetNumFrames();
  if (PlaysAnimated(image.GetType()) && picture.frames > 1 && request.animations) {
    const uint32_t type = image.GetType();
    const uint32_t width = image.GetWidth();
    const uint32_t height = image.GetHeight();
    image.Destroy();
    MakeAnimation(picture, type, width, height, request);
    return;
  }
  if (request.preview) {
    request.preview->ApplyToStill(image, picture.path);
    picture.width = static_cast<int>(image.GetWidth());
    picture.height = static_cast<int>(image.GetHeight());
    picture.pixels = DisplayImageFrom(image);
    picture.kind =
        picture.pixels.isNull() ? ViewerPicture::Kind::Undecodable : ViewerPicture::Kind::Still;
    return;
  }
  const bool shrunkToFit = decodeSize.has_value();
  const uint32_t ownWidth = image.GetOriginalWidth() ? image.GetOriginalWidth() : image.GetWidth();
  const uint32_t ownHeight =
      image.GetOriginalHeight() ? image.GetOriginalHeight() : image.GetHeight();
  picture.reduced = shrunkToFit && (image.GetWidth() < ownWidth || image.GetHeight() < ownHeight);
  picture.width = static_cast<int>(picture.reduced ? ownWidth : image.GetWidth());
  picture.height = static_cast<int>(picture.reduced ? ownHeight : image.GetHeight());
  if (picture.reduced) picture.fitScreen = request.fitScreen;
  picture.pixels = DisplayImageFrom(image);
  picture.kind =
      picture.pixels.isNull() ? ViewerPicture::Kind::Undecodable : ViewerPicture::Kind::Still;
}

}  // namespace

bool Satisfies(const ViewerPicture& picture, const PictureRequest& request) {
  if (picture.previewed != (request.preview != nullptr)) return false;
  switch (picture.kind) {
    case ViewerPicture::Kind::Missing: return false;
    case ViewerPicture::Kind::Undecodable: return true;
    case ViewerPicture::Kind::Animation: return request.animations;
    case ViewerPicture::Kind::Still: break;
  }
  if (picture.frames > 1 && request.animations) return false;  // a first frame, not the animation
  return !picture.reduced || picture.fitScreen == request.fitScreen;
}

ViewerPicture DecodeViewerPicture(const std::string& path, const PictureRequest& request) {
  return *DecodeViewerPictureWithin(path, request, SIZE_MAX);
}

std::optional<ViewerPicture> DecodeViewerPictureWithin(const std::string& path,
                                                       const PictureRequest& request,
                                                       size_t maxBytes) {
  ViewerPicture picture;
  picture.path = path;
  picture.previewed = request.preview != nullptr;
  picture.stamp = StampSource(path);
  if (!picture.stamp.exists) return picture;
  // Reading a pipe or a device would never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(paths::Native(path), error)) {
    picture.kind = ViewerPicture::Kind::Undecodable;
    return picture;
  }

  // The header tells an animation and the size before any pixel is decoded.
  ImageHeader header;
  const bool probed = ProbeImage(path, kFormatUnknown, header);
  if (probed && PlaysAnimated(header.type) && header.numFrames > 1 && request.animations) {
    picture.frames = header.numFrames;
    // A preview holds every converted frame at once.
    const uint64_t frames = std::min<uint64_t>(static_cast<uint64_t>(header.numFrames),
                                               static_cast<uint64_t>(kMaxGifFrames));
    if (request.preview && !Fits(frames * header.width * header.height, maxBytes))
      return std::nullopt;
    MakeAnimation(picture, header.type, header.width, header.height, request);
    return picture;
  }
  std::optional<ScreenSize> decodeSize;
  if (probed)
    decodeSize = request.preview ? PreviewDecodeSize(header, *request.preview)
                                 : ShrinkMinimum(header, request);
  // A preview may shrink on load to its resize target, or enlarge: its
  // source's full size is the estimate.
  const uint64_t pixels = decodeSize && !request.preview
                              ? ShrunkPixels(header.width, header.height, *decodeSize)
                              : uint64_t{header.width} * header.height;
  if (probed && !Fits(pixels, maxBytes)) return std::nullopt;
  Decode(picture, decodeSize, request);
  return picture;
}

QImage DisplayImageFrom(const CxImage& image) {
  if (!image.IsValid()) return QImage();
  const int width = static_cast<int>(image.GetWidth());
  const int height = static_cast<int>(image.GetHeight());
  try {
    RowReader reader(image);
    const bool transparent = reader.HasTransparency();
    QImage out(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull()) return out;
    // Without transparency the reader's alpha is 255 everywhere, as RGB32 wants.
    for (int y = 0; y < height; ++y) reader.Bgra(static_cast<uint32_t>(y), out.scanLine(y));
    if (transparent) out.convertTo(QImage::Format_ARGB32_Premultiplied);
    return out;
  } catch (const std::bad_alloc&) {
    return QImage();
  }
}
