#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "source_stamp.h"
#include "viewer_layout.h"

class CxImage;
class PreviewSteps;

// One file as the viewer shows it, decoded by the engine: upright by its
// orientation tag, as the conversion writes it, and within the engine's
// pixel budget. A still picture is one QImage made once from the engine's
// pixels (the engine's copy is freed at once), so the viewer holds one
// decoded frame per picture.
struct ViewerPicture {
  enum class Kind {
    Missing,      // no file at the path
    Undecodable,  // a file the engine cannot decode
    Animation,    // a GIF or WebP of two or more frames: the animated control plays the file
    Still,
  };
  Kind kind = Kind::Missing;
  std::string path;
  SourceStamp stamp;  // of the file as it was read
  // The picture's own size, which the layout uses. A shrunk decode has
  // fewer pixels than this.
  int width = 0;
  int height = 0;
  int frames = 0;  // frames of the file (GIF, WebP); 1 for other formats
  // Still: RGB32, or ARGB32 premultiplied when the picture has transparency.
  QImage pixels;
  // Animation in a preview: the converted animation as GIF or WebP bytes;
  // empty: the file plays as it is.
  std::vector<uint8_t> animation;
  bool previewed = false;  // made for a preview request
  // Shrunk on load to no less than the size it is fitted to on fitScreen.
  bool reduced = false;
  ScreenSize fitScreen;

  size_t Bytes() const { return static_cast<size_t>(pixels.sizeInBytes()) + animation.size(); }
};

// What a view needs of a picture.
struct PictureRequest {
  // A fitted view (a non-empty screen) may take a JPEG shrunk on load to no
  // less than its fitted size there; an empty screen asks for full size.
  ScreenSize fitScreen;
  // A multi-frame GIF or WebP is an animation; false: its first frame as a
  // still.
  bool animations = true;
  // The settings preview: a still transformed as a run transforms it, and an
  // animation converted frame by frame; null outside a preview. Used on the
  // decoding thread. Previewed stills are never fitted on load.
  std::shared_ptr<const PreviewSteps> preview;
};

// True when the picture serves the request as a fresh decode would.
bool Satisfies(const ViewerPicture& picture, const PictureRequest& request);

// Decodes the file at path for the request.
ViewerPicture DecodeViewerPicture(const std::string& path, const PictureRequest& request);

// The same, unless the picture would take more than maxBytes of pixels (as
// its header tells before decoding): then nothing.
std::optional<ViewerPicture> DecodeViewerPictureWithin(const std::string& path,
                                                       const PictureRequest& request,
                                                       size_t maxBytes);

// The engine's pixels as a top-down QImage: RGB32, or ARGB32 premultiplied
// when the image has an alpha plane or a transparent index or colour. Null
// for an empty image or when memory is short.
QImage DisplayImageFrom(const CxImage& image);
