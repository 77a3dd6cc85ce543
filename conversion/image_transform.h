#pragma once

#include <cstdint>
#include <optional>

#include "codecs/codec.h"
#include "conversion_options.h"
#include "image/cx_image.h"

// A size in pixels; signed, as the resize settings are typed in.
struct PixelSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The size a resize step asks for, from the image size (after rotation) and
// the target width and height, computed in double precision and truncated
// toward zero. Unknown modes behave as IgnoreRatio.
PixelSize ComputePixelSize(uint32_t width, uint32_t height, ResizeMode resizeType,
                           int32_t targetWidth, int32_t targetHeight);

// Whether "do not enlarge" applies: still images honour it, the frames of an
// animation ignore it.
enum class EnlargeRule { HonourDontEnlarge, IgnoreDontEnlarge };

// The size the resize step resamples an image of width x height (its size
// after rotation) to, or nothing when the image keeps its size.
std::optional<PixelSize> PlanResize(uint32_t width, uint32_t height,
                                    const ConversionOptions& options, EnlargeRule rule);

// The least size a still image of width x height (as stored) may be decoded
// at, so that a decoder able to shrink on load (JPEG) saves work without
// changing the result: twice the resize target, turned back to the stored
// orientation. (0, 0), the full size, when no resample is planned.
PixelSize ShrinkOnLoadSize(uint32_t width, uint32_t height, const ConversionOptions& options);
// The same from a probed header, which gives the upright size: without
// turning upright on load (bAutoOrient off) the stored size counts.
PixelSize ShrinkOnLoadSize(const ImageHeader& header, const ConversionOptions& options);

// The one turn a still image takes between loading and encoding: upright by
// its orientation tag (orientation 1 when it is not to be turned upright),
// then the rotation step.
ImageTurn StillImageTurn(uint8_t orientation, const ConversionOptions& options);

// Whether no step after the turn changes pixels: no resize, sharpening or
// watermark.
bool OnlyTurns(const ConversionOptions& options);

// Whether the writer makes the turn: a quarter turn or transpose with no
// step after it that changes pixels, into a format whose writer takes rows.
// The writer then reads the turned rows a band at a time from the unturned
// frame (CxImage::EncodeTurned), so no second frame is built.
bool TurnsWhileEncoding(ImageTurn turn, const ConversionOptions& options, uint32_t outputType);

// Whether a transform step needs the whole frame: sharpening or a
// watermark (a resize can be made a band of rows at a time).
bool TransformNeedsFrame(const ConversionOptions& options);

// Runs the steps between loading and saving, in this order: rotation, resize,
// sharpen, watermark. A failing rotation or resample sets failed; while failed
// is set (also when it comes in set, for the later frames of an animation)
// rotation, resize and watermark are skipped, sharpening still runs.
// Returns true when the watermark was drawn. Drawing text needs a
// QGuiApplication.
bool TransformImage(CxImage& image, const ConversionOptions& options, EnlargeRule rule,
                    bool& failed);
// The same for an image decoded smaller than it is stored (shrink on load):
// the resize arithmetic works from fullSize, its stored size, so the result
// is the size a full decode would give.
bool TransformImage(CxImage& image, const ConversionOptions& options, EnlargeRule rule,
                    PixelSize fullSize, bool& failed);

// The steps after the rotation (resize, sharpen, watermark), as
// TransformImage runs them, for an image that has been turned already;
// fullSize is its full size as turned.
bool TransformTurnedImage(CxImage& image, const ConversionOptions& options, EnlargeRule rule,
                          PixelSize fullSize, bool& failed);

// Readies a still image for its output format: JPEG, BMP and PCX, which
// hold no transparency, get it put over white; JPEG gets 24 bits unless the
// image is grey; JPEG, WebP, AVIF, HEIF and JPEG XL get quality 95 when a
// watermark was drawn (else the set quality); GIF is reduced to 256 octree colours unless
// its palette has exactly 8 entries, and pixels less than half opaque
// become one transparent index (the other 255 entries octree colours).
void PrepareForOutput(CxImage& image, uint32_t outputType, bool stampDrawn, int32_t quality);
// The quality PrepareForOutput gives: the set one (95 after a watermark),
// within 0..100.
int32_t OutputQuality(int32_t quality, bool stampDrawn);
