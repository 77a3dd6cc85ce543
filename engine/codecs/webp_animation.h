#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/cx_image.h"
#include "io/cx_file.h"

struct WebPAnimDecoder;
struct WebPAnimEncoder;

// The frames of a WebP file one after the other, each as the canvas shows it
// at that frame (libwebp's animation decoder composes them: offsets, blending
// and disposal are applied). A still file is an animation of one frame. The
// reader holds the file and one canvas; each frame is a copy. One thread at
// a time.
class WebpFrameReader {
 public:
  WebpFrameReader();
  ~WebpFrameReader();
  WebpFrameReader(const WebpFrameReader&) = delete;
  WebpFrameReader& operator=(const WebpFrameReader&) = delete;

  // Takes the whole file. False, with the reason in error, for a malformed
  // file or a canvas the pixel limit refuses.
  bool Open(std::vector<uint8_t> file, std::string& error);

  uint32_t Width() const { return m_width; }
  uint32_t Height() const { return m_height; }
  int32_t FrameCount() const { return m_frameCount; }
  // Times the animation plays: 0 loops forever.
  int32_t Loops() const { return m_loops; }

  // Decodes the next frame into frame: 24 bits, an alpha plane only where
  // the canvas is not opaque, the delay in hundredths of a second, the
  // frame count and the container's profile and metadata. False after the
  // last frame or on damaged data.
  bool Next(CxImage& frame);
  // Decodes the next frame and lends its canvas: top-down blue, green, red,
  // alpha rows of Width() x 4 bytes, valid until the next call; ms is how
  // long the frame shows, in milliseconds. False as for Next.
  bool NextCanvas(const uint8_t*& bgra, uint32_t& ms);
  // Skips frames until the one with index frame (0-based) is next.
  bool SkipTo(int32_t frame);

 private:
  bool Advance(uint8_t** canvas, int* timestamp);

  std::vector<uint8_t> m_file;
  WebPAnimDecoder* m_decoder = nullptr;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  int32_t m_frameCount = 0;
  int32_t m_loops = 0;
  int32_t m_next = 0;       // index of the frame Next decodes
  int m_lastTimestamp = 0;  // end of the frame decoded last, in milliseconds
};

// Encodes frames of one size into an animated WebP, lossy at the given
// quality; libwebp finds the part of each frame that changed. One thread at
// a time.
class WebpAnimationWriter {
 public:
  WebpAnimationWriter();
  ~WebpAnimationWriter();
  WebpAnimationWriter(const WebpAnimationWriter&) = delete;
  WebpAnimationWriter& operator=(const WebpAnimationWriter&) = delete;

  // loops: 0 plays forever.
  bool Begin(uint32_t width, uint32_t height, uint8_t quality, int32_t loops);
  // A frame of the canvas size, shown for delay hundredths of a second.
  bool Add(const CxImage& frame, uint32_t delay);
  // Writes the animation with the profile, EXIF and XMP of metadataFrom.
  bool Finish(CxFile& out, const CxImage& metadataFrom);

 private:
  WebPAnimEncoder* m_encoder = nullptr;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  uint8_t m_quality = 90;
  int m_timestamp = 0;  // milliseconds
};
