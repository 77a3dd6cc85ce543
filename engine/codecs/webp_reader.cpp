// WebP decoding through libwebp. A still file decodes straight into the
// image rows (libwebp writes blue, green, red and flips to our bottom-up
// order); an animation goes through libwebp's animation decoder, which
// composes each frame on the canvas.
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "codecs/compressed_input.h"
#include "codecs/container_metadata.h"
#include "codecs/webp_animation.h"
#include "codecs/webp_codec.h"
#include "image/pixel_limit.h"

namespace {

// Turns WebP bytes into 24-bit engine images along two paths. DecodeWebp reads the file, lets the
// demuxer parse it and looks at the animation flag: a still goes to DecodeStill, an animation to a
// WebpFrameReader, which is opened, moved forward to the wanted frame and read once. The reader
// can't go back, because m_next and m_lastTimestamp follow the position of libwebp's decoder. Both
// paths end in TakeChunks, and pixels that arrive with alpha pass through StoreBgra.
constexpr uint32_t kMillisecondsPerDelayUnit = 10;

// The profile, EXIF and XMP chunks of the container (WebP container
// specification: "ICCP", "EXIF", "XMP ").
void TakeChunks(const WebPDemuxer* demux, CxImage& image) {
  // Chunk numbers count from 1, so only the first chunk of each kind is taken. The bytes point
  // into the file data given to the demuxer, which must still be alive here.
  WebPChunkIterator chunk;
  if (WebPDemuxGetChunk(demux, "ICCP", 1, &chunk))
    image.SetIccProfile(
        std::vector<uint8_t>(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size));
  WebPDemuxReleaseChunkIterator(&chunk);
  if (WebPDemuxGetChunk(demux, "EXIF", 1, &chunk))
    image.SetExif(ExifFromChunk(chunk.chunk.bytes, chunk.chunk.size));
  WebPDemuxReleaseChunkIterator(&chunk);
  if (WebPDemuxGetChunk(demux, "XMP ", 1, &chunk))
    image.SetXmp(XmpPacket(chunk.chunk.bytes, chunk.chunk.size));
  WebPDemuxReleaseChunkIterator(&chunk);
}

// Lets unique_ptr free the demuxer on every return path; a null result of WebPDemux is never
// passed to it.
struct DemuxerDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DemuxerDeleter>;

bool Fail(CxImage& image, const char* why) {
  image.SetLastError(std::string("WebP: ") + why);
  return false;
}

// Copies top-down blue, green, red, alpha rows into the image (24 bits), with
// an alpha plane only when some pixel is not opaque.
bool StoreBgra(const uint8_t* bgra, size_t stride, CxImage& image) {
  const uint32_t width = image.GetWidth();
  // Alpha is scanned before anything is copied, stopping at the first pixel below 255, so a file
  // that declares alpha but is fully opaque gets no alpha plane.
  bool opaque = true;
  for (uint32_t y = 0; y < image.GetHeight() && opaque; ++y) {
    const uint8_t* in = bgra + y * stride;
    for (uint32_t x = 0; x < width; ++x)
      if (in[4 * x + 3] != 255) {
        opaque = false;
        break;
      }
  }
  // The only way this function fails, which is why DecodeStill reports a failed store as out of
  // memory.
  if (!opaque && !image.AlphaCreate()) return false;
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    const uint8_t* in = bgra + y * stride;
    uint8_t* out = image.ScanLine(y);
    uint8_t* alpha = opaque ? nullptr : image.AlphaScanLine(y);
    for (uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      if (alpha) alpha[x] = in[3];
    }
  }
  return true;
}

bool DecodeStill(const std::vector<uint8_t>& file, const WebPDemuxer* demux, CxImage& image) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config) ||
      WebPGetFeatures(file.data(), file.size(), &config.input) != VP8_STATUS_OK)
    return Fail(image, "malformed file");
  const int width = config.input.width, height = config.input.height;
  // Checked on the header's size, before Create allocates the pixels.
  if (!IsImageSizeAllowed(static_cast<uint64_t>(width), static_cast<uint64_t>(height)))
    return Fail(image, "image size refused");
  if (!image.Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 24, kFormatWebp))
    return false;
  const bool alpha = config.input.has_alpha != 0;
  WebPDecBuffer& buffer = config.output;
  // The image keeps alpha in a plane of its own, so interleaved BGRA can't be decoded in place: it
  // goes to a buffer of libwebp's and StoreBgra splits it.
  if (alpha) {
    buffer.colorspace = MODE_BGRA;  // libwebp allocates the rows
  } else {
    buffer.colorspace = MODE_BGR;
    // Marks the rows as the image's own memory, so that WebPFreeDecBuffer below leaves them alone.
    buffer.is_external_memory = 1;
    buffer.u.RGBA.rgba = image.GetBits();
    buffer.u.RGBA.stride = static_cast<int>(image.GetEffWidth());
    buffer.u.RGBA.size = static_cast<size_t>(image.GetEffWidth()) * image.GetHeight();
    config.options.flip = 1;  // the first row decoded is the top, stored last
  }
  const bool decoded = WebPDecode(file.data(), file.size(), &config) == VP8_STATUS_OK;
  const bool stored =
      decoded &&
      (!alpha || StoreBgra(buffer.u.RGBA.rgba, static_cast<size_t>(buffer.u.RGBA.stride), image));
  // Must follow StoreBgra, which reads the rows libwebp allocated; it runs after a failed decode
  // too.
  WebPFreeDecBuffer(&buffer);
  if (!stored) return Fail(image, decoded ? "out of memory" : "damaged image data");
  image.SetNumFrames(1);
  TakeChunks(demux, image);
  return true;
}

}  // namespace

WebpFrameReader::WebpFrameReader() = default;

WebpFrameReader::~WebpFrameReader() { WebPAnimDecoderDelete(m_decoder); }

bool WebpFrameReader::Open(std::vector<uint8_t> file, std::string& error) {
  // The decoder refers to these bytes without copying them, so m_file has to stay unchanged for as
  // long as m_decoder lives.
  m_file = std::move(file);
  const WebPData data{m_file.data(), m_file.size()};
  // The demuxer only parses chunks; the canvas is checked before the
  // animation decoder allocates it.
  const Demuxer demux(WebPDemux(&data));
  if (!demux) {
    error = "WebP: malformed file";
    return false;
  }
  m_width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  m_height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  if (!IsImageSizeAllowed(m_width, m_height)) {
    error = "WebP: image size refused";
    return false;
  }
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return false;
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  m_decoder = WebPAnimDecoderNew(&data, &options);
  WebPAnimInfo info;
  if (!m_decoder || !WebPAnimDecoderGetInfo(m_decoder, &info)) {
    error = "WebP: malformed animation";
    return false;
  }
  // libwebp's counts are unsigned; the cap keeps a huge one from turning negative.
  m_frameCount = static_cast<int32_t>(std::min<uint32_t>(info.frame_count, INT32_MAX));
  m_loops = static_cast<int32_t>(std::min<uint32_t>(info.loop_count, INT32_MAX));
  return true;
}

// The canvas belongs to the decoder and is overwritten by the next call. m_next moves only on
// success, so it stays the index of the frame to come.
bool WebpFrameReader::Advance(uint8_t** canvas, int* timestamp) {
  if (!m_decoder || !WebPAnimDecoderHasMoreFrames(m_decoder)) return false;
  if (!WebPAnimDecoderGetNext(m_decoder, canvas, timestamp)) return false;
  ++m_next;
  return true;
}

bool WebpFrameReader::SkipTo(int32_t frame) {
  uint8_t* canvas = nullptr;
  // Skipped frames are decoded in full, since later ones are composed on them. Their end times are
  // kept: with frames of 100, 50 and 70 ms, SkipTo(2) leaves m_lastTimestamp at 150, and the next
  // frame, ending at 220, shows for 70.
  while (m_next < frame)
    if (!Advance(&canvas, &m_lastTimestamp)) return false;
  // False for a frame already passed, where the loop does not run at all.
  return m_next == frame;
}

bool WebpFrameReader::NextCanvas(const uint8_t*& bgra, uint32_t& ms) {
  uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (!Advance(&canvas, &timestamp)) return false;
  // libwebp gives the time a frame ends, so its duration is the distance from the previous end; a
  // negative distance becomes 0 before the unsigned cast.
  ms = static_cast<uint32_t>(std::max(0, timestamp - m_lastTimestamp));
  m_lastTimestamp = timestamp;
  bgra = canvas;
  return true;
}

bool WebpFrameReader::Next(CxImage& frame) {
  const uint8_t* canvas = nullptr;
  uint32_t shown = 0;
  if (!NextCanvas(canvas, shown)) {
    frame.SetLastError("WebP: damaged or missing frame");
    return false;
  }
  if (!frame.Create(m_width, m_height, 24, kFormatWebp) ||
      !StoreBgra(canvas, static_cast<size_t>(m_width) * 4, frame))
    return false;
  frame.SetNumFrames(m_frameCount);
  // Rounds to the nearest hundredth of a second: 44 ms gives 4, 45 ms gives 5.
  frame.SetFrameDelay((shown + kMillisecondsPerDelayUnit / 2) / kMillisecondsPerDelayUnit);
  // This demuxer is owned by the animation decoder, so it is not wrapped in Demuxer, which would
  // delete it twice.
  TakeChunks(WebPAnimDecoderGetDemuxer(m_decoder), frame);
  return true;
}

bool DecodeWebp(CxFile& in, CxImage& image, const DecodeRequest& request) {
  std::vector<uint8_t> file;
  if (!ReadCompressedInput(in, file, image, "WebP")) return false;
  const WebPData data{file.data(), file.size()};
  const Demuxer demux(WebPDemux(&data));
  if (!demux) return Fail(image, "malformed file");
  const bool animated = (WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
  if (!animated) {
    if (request.frame != 0) return Fail(image, "no such frame");
    return DecodeStill(file, demux.get(), image);
  }
  WebpFrameReader reader;
  std::string error;
  // The reader takes the bytes over and parses them itself; file is empty from here on.
  if (!reader.Open(std::move(file), error)) {
    image.SetLastError(error);
    return false;
  }
  // With three frames, asking for frame 4 fails here, while frame 3 passes SkipTo, as m_next
  // reaches 3, and is refused by Next.
  if (request.frame < 0 || !reader.SkipTo(request.frame)) return Fail(image, "no such frame");
  return reader.Next(image);
}
