// WebP encoding through libwebp: lossy at the image's JPEG quality, alpha
// kept; the muxer adds the ICC profile, EXIF and XMP chunks.
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <new>
#include <vector>

#include "codecs/grey_encoding.h"
#include "codecs/webp_animation.h"
#include "codecs/webp_codec.h"
#include "image/pixel_rows.h"

namespace {

// Encodes engine images as a still WebP or as an animation. Both routes share the same steps:
// InitConfig checks the quality, FillPicture expands the pixels to ARGB, libwebp compresses them,
// and WriteWithChunks adds the metadata and writes the file. An animation needs Begin, then Add
// for the frames in display order, then Finish, with m_timestamp carrying the start time of the
// next frame between the calls.
constexpr int kDelayUnitMilliseconds = 10;

// Frees the pixel buffers on every return path. Copying is deleted because two copies would free
// the same buffers.
struct Picture {
  WebPPicture pic;
  Picture() { WebPPictureInit(&pic); }
  ~Picture() { WebPPictureFree(&pic); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
};

// The image's pixels of any depth as the picture's ARGB words.
bool FillPicture(const CxImage& image, WebPPicture& pic) {
  // Has to be set, with the size, before WebPPictureAlloc, which allocates ARGB or YUV planes
  // according to it.
  pic.use_argb = 1;
  pic.width = static_cast<int>(image.GetWidth());
  pic.height = static_cast<int>(image.GetHeight());
  if (!WebPPictureAlloc(&pic)) return false;
  // Turns a failed allocation in the row buffer or the reader into false, like a failed
  // WebPPictureAlloc.
  try {
    RowReader reader(image);
    std::vector<uint8_t> row(4 * static_cast<size_t>(image.GetWidth()));
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
      reader.Bgra(y, row.data());
      // argb_stride counts pixels, not bytes, as argb points to 32-bit words.
      uint32_t* out = pic.argb + static_cast<size_t>(y) * static_cast<size_t>(pic.argb_stride);
      for (uint32_t x = 0; x < image.GetWidth(); ++x) {
        const uint8_t* p = &row[4 * x];
        // Blue 0x10, green 0x20, red 0x30 and alpha 0xFF become 0xFF302010.
        out[x] = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
                 static_cast<uint32_t>(p[1]) << 8 | p[0];
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool InitConfig(WebPConfig& config, uint8_t quality) {
  if (!WebPConfigInit(&config)) return false;
  config.quality = static_cast<float>(quality);
  // Refuses a quality above 100, which the uint8_t could hold.
  return WebPValidateConfig(&config) != 0;
}

bool WriteData(CxFile& out, const uint8_t* data, size_t size) {
  return out.Write(data, 1, size) == size;
}

// Writes the encoded file, with the image's profile, EXIF and XMP chunks
// when it has any.
bool WriteWithChunks(CxFile& out, const WebPData& encoded, const CxImage& image) {
  const std::vector<uint8_t>& icc = ProfileToWrite(image, false);
  const std::vector<uint8_t>& exif = image.GetExif();
  const std::string& xmp = image.GetXmp();
  if (icc.empty() && exif.empty() && xmp.empty())
    return WriteData(out, encoded.bytes, encoded.size);
  // The 0 means the muxer refers to the encoded bytes instead of copying them, so they must
  // outlive it.
  WebPMux* mux = WebPMuxCreate(&encoded, 0);
  if (!mux) return false;
  auto setChunk = [mux](const char* id, const uint8_t* bytes, size_t size) {
    const WebPData chunk{bytes, size};
    // An empty block counts as success and adds no chunk.
    return size == 0 || WebPMuxSetChunk(mux, id, &chunk, 1) == WEBP_MUX_OK;
  };
  WebPData assembled{nullptr, 0};
  // Stops at the first failure, so nothing reaches out unless the whole file was assembled; the
  // clean-up below runs either way.
  const bool ok = setChunk("ICCP", icc.data(), icc.size()) &&
                  setChunk("EXIF", exif.data(), exif.size()) &&
                  setChunk("XMP ", reinterpret_cast<const uint8_t*>(xmp.data()), xmp.size()) &&
                  WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK &&
                  WriteData(out, assembled.bytes, assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return ok;
}

}  // namespace

bool EncodeWebp(CxFile& out, const CxImage& image) {
  WebPConfig config;
  Picture picture;
  if (!InitConfig(config, image.GetJpegQuality()) || !FillPicture(image, picture.pic)) return false;
  WebPMemoryWriter memory;
  WebPMemoryWriterInit(&memory);
  picture.pic.writer = WebPMemoryWrite;
  picture.pic.custom_ptr = &memory;
  const bool encoded = WebPEncode(&config, &picture.pic) != 0;
  const WebPData data{memory.mem, memory.size};
  const bool written = encoded && WriteWithChunks(out, data, image);
  // Only after WriteWithChunks, since data points into this memory.
  WebPMemoryWriterClear(&memory);
  return written;
}

WebpAnimationWriter::WebpAnimationWriter() = default;

WebpAnimationWriter::~WebpAnimationWriter() { WebPAnimEncoderDelete(m_encoder); }

bool WebpAnimationWriter::Begin(uint32_t width, uint32_t height, uint8_t quality, int32_t loops) {
  WebPAnimEncoderOptions options;
  // A second Begin is refused, so a writer makes one animation.
  if (m_encoder || !WebPAnimEncoderOptionsInit(&options)) return false;
  options.anim_params.loop_count = loops < 0 ? 0 : loops;
  m_encoder = WebPAnimEncoderNew(static_cast<int>(width), static_cast<int>(height), &options);
  m_width = width;
  m_height = height;
  m_quality = quality;
  return m_encoder != nullptr;
}

bool WebpAnimationWriter::Add(const CxImage& frame, uint32_t delay) {
  if (!m_encoder || frame.GetWidth() != m_width || frame.GetHeight() != m_height) return false;
  WebPConfig config;
  Picture picture;
  // The timestamp is when this frame starts; the following call's timestamp ends it.
  if (!InitConfig(config, m_quality) || !FillPicture(frame, picture.pic) ||
      !WebPAnimEncoderAdd(m_encoder, &picture.pic, m_timestamp, &config))
    return false;
  // Delays of 5 and 10 start the frames at 0 and 50 ms and leave the end at 150. The cap limits
  // one frame to 655350 ms.
  m_timestamp += static_cast<int>(std::min<uint32_t>(delay, 0xFFFF)) * kDelayUnitMilliseconds;
  return true;
}

bool WebpAnimationWriter::Finish(CxFile& out, const CxImage& metadataFrom) {
  // The null frame marks the end and gives the last frame its duration.
  if (!m_encoder || !WebPAnimEncoderAdd(m_encoder, nullptr, m_timestamp, nullptr)) return false;
  WebPData data{nullptr, 0};
  const bool ok =
      WebPAnimEncoderAssemble(m_encoder, &data) && WriteWithChunks(out, data, metadataFrom);
  WebPDataClear(&data);
  return ok;
}
