/*
 * Converts animations by pulling composed frames from a FrameSource, transforming each one and
 * pushing it into a FrameSink. The source type picks the reader and the output type the writer, so
 * the loop in ConvertThroughFrames knows neither format. Frames have to pass in order, since the
 * GIF source builds each on the canvas left by the one before and the WebP sink sets itself up
 * from the first. The output exists only once Finish succeeds, so a failure at any step returns no
 * bytes.
 */
#include "animation_conversion.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "codecs/codec.h"
#include "codecs/compressed_input.h"
#include "codecs/cx_image_gif.h"
#include "codecs/webp_animation.h"
#include "gif_canvas.h"
#include "image/cx_image.h"
#include "image/pixel_limit.h"
#include "image_transform.h"
#include "metadata_transfer.h"

namespace {

constexpr int32_t kReplacesPrevious = 2;  // GIF disposal: restore to background

// The frames of the source one by one, as shown.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual bool Next(CxImage& frame) = 0;
  // NETSCAPE2.0 sense: 0 forever, -1 once (no loop extension).
  virtual int32_t Loops() const = 0;
};

class WebpFrames final : public FrameSource {
 public:
  bool Open(const std::string& path) {
    CxIOFile in;
    std::vector<uint8_t> file;
    CxImage scratch;
    std::string error;
    // The order of the tests matters: file has to be filled before it is moved into the reader.
    return in.Open(path, "rb") && ReadCompressedInput(in, file, scratch, "WebP") &&
           m_reader.Open(std::move(file), error);
  }
  bool Next(CxImage& frame) override { return m_reader.Next(frame); }
  int32_t Loops() const override { return m_reader.Loops(); }

 private:
  WebpFrameReader m_reader;
};

// Loads each stored frame from the path again and lays it on a canvas that lives across calls.
// Next therefore has to be called in sequence from the first frame, and the file has to stay in
// place until the last.
class GifFrames final : public FrameSource {
 public:
  bool Open(const std::string& path) {
    m_path = path;
    ImageHeader screen;
    CxImageGIF first;
    CxIOFile in;
    // The probe supplies the canvas size, which Begin needs, and the decode of the first frame
    // supplies the loop count.
    if (!ProbeImage(path, kFormatGif, screen) || !in.Open(path, "rb") || !first.Decode(in))
      return false;
    m_loops = first.GetLoops();
    return m_canvas.Begin(screen.width, screen.height);
  }
  bool Next(CxImage& frame) override {
    CxImage own(kFormatGif);
    own.SetFrame(m_next++);
    if (!own.Load(m_path, kFormatGif) || !m_canvas.Compose(own, frame)) return false;
    // The delay and the damage flag were read with the stored frame, and the composed picture is a
    // separate image, so both are carried over here.
    frame.SetFrameDelay(own.GetFrameDelay());
    frame.SetIncomplete(own.IsIncomplete());
    return true;
  }
  int32_t Loops() const override { return m_loops; }

 private:
  std::string m_path;
  GifCanvas m_canvas;
  int32_t m_next = 0;
  int32_t m_loops = -1;
};

// Null stands both for a file that does not open and for a type without a frame source; the caller
// reports the two alike.
std::unique_ptr<FrameSource> OpenFrames(const std::string& path, uint32_t type) {
  if (type == kFormatWebp) {
    auto frames = std::make_unique<WebpFrames>();
    if (frames->Open(path)) return frames;
  } else if (type == kFormatGif) {
    auto frames = std::make_unique<GifFrames>();
    if (frames->Open(path)) return frames;
  }
  return nullptr;
}

// The frames of the output, as they come.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual bool Add(CxImage&& frame) = 0;
  virtual bool Finish(CxMemFile& out) = 0;
};

// Gathers the frames and encodes them in Finish, because the encoder takes the whole table at
// once. The sink owns the frames until then.
class GifSink final : public FrameSink {
 public:
  explicit GifSink(int32_t loops) { m_codec.SetLoops(loops); }
  bool Add(CxImage&& frame) override {
    // All frames are held at once: together they get the budget of one image.
    m_pixels += static_cast<uint64_t>(frame.GetWidth()) * frame.GetHeight();
    // The refused frame's pixels stay in the total, so a sink that has once said no goes on
    // refusing.
    if (m_pixels > GetPixelLimit()) return false;
    frame.SetDisposalMethod(kReplacesPrevious);
    m_frames.push_back(std::make_unique<CxImage>(std::move(frame)));
    return true;
  }
  bool Finish(CxMemFile& out) override {
    std::vector<CxImage*> table;
    for (const auto& frame : m_frames) table.push_back(frame.get());
    return m_codec.Encode(out, table.data(), static_cast<int>(table.size()), true);
  }

 private:
  CxImageGIF m_codec;
  std::vector<std::unique_ptr<CxImage>> m_frames;
  uint64_t m_pixels = 0;
};

// Passes each frame to the writer as it arrives. The writer begins with the first Add, because the
// output size and quality are known only once a frame has been transformed; both then hold for the
// whole animation.
class WebpSink final : public FrameSink {
 public:
  WebpSink(int32_t loops, bool keepMetadata) : m_loops(loops), m_keepMetadata(keepMetadata) {}
  bool Add(CxImage&& frame) override {
    if (!m_started) {
      // A GIF without a loop extension plays once.
      if (!m_writer.Begin(frame.GetWidth(), frame.GetHeight(), frame.GetJpegQuality(),
                          m_loops < 0 ? 1 : m_loops))
        return false;
      m_started = true;
      // A copy, not a move: the frame's own pixels are still needed for the Add below, and m_first
      // for Finish after the frame is gone.
      m_first = frame;
      // The source's blocks (a WebP's own; a GIF has none), with the pixel
      // size of the output.
      const PhotoMetadata metadata =
          m_keepMetadata ? MetadataFromBlocks(frame.GetExif(), frame.GetXmp()) : PhotoMetadata{};
      MetadataReport report;  // --verbose speaks of still images only
      AttachMetadata(m_first, kFormatWebp, metadata,
                     MetadataUpdate{frame.GetWidth(), frame.GetHeight(), false}, report);
    }
    return m_writer.Add(frame, frame.GetFrameDelay());
  }
  // Without a single frame the writer was never begun, so a frame count of 0 ends as an Encode
  // failure.
  bool Finish(CxMemFile& out) override { return m_started && m_writer.Finish(out, m_first); }

 private:
  WebpAnimationWriter m_writer;
  CxImage m_first;  // holds the profile and metadata written
  // Kept in the source's sense until Begin: 0 stays 0 (forever), 3 stays 3 and -1 becomes 1.
  int32_t m_loops;
  bool m_keepMetadata;
  bool m_started = false;
};

}  // namespace

// GIF to GIF gives false here although it stays animated too, since it takes the other path.
bool AnimatesThroughFrames(uint32_t sourceType, uint32_t outputType) {
  return (sourceType == kFormatWebp && (outputType == kFormatGif || outputType == kFormatWebp)) ||
         (sourceType == kFormatGif && outputType == kFormatWebp);
}

AnimationResult ConvertThroughFrames(const std::string& sourcePath, uint32_t sourceType,
                                     uint32_t outputType, const ConversionOptions& options,
                                     int32_t frameCount) {
  AnimationResult result;
  const std::unique_ptr<FrameSource> source = OpenFrames(sourcePath, sourceType);
  if (!source) {
    result.failure = FileFailure::FrameLoad;
    return result;
  }
  std::unique_ptr<FrameSink> sink;
  // Any output type other than GIF gets the WebP sink, so the pair of types has to be a supported
  // one before the call.
  if (outputType == kFormatGif)
    sink = std::make_unique<GifSink>(source->Loops());
  else
    sink = std::make_unique<WebpSink>(source->Loops(), options.bKeepMetadata);
  const int32_t n = std::clamp(frameCount, 0, kMaxGifFrames);
  bool failed = false;
  for (int32_t i = 0; i < n; ++i) {
    CxImage frame;
    if (!source->Next(frame)) {
      result.failure = FileFailure::FrameLoad;
      return result;
    }
    if (frame.IsIncomplete()) result.incomplete = true;
    // The delay is saved across the transform, which may replace the frame's data, and set again
    // before the sink reads it.
    const uint32_t delay = frame.GetFrameDelay();
    const bool stampDrawn = TransformImage(frame, options, EnlargeRule::IgnoreDontEnlarge, failed);
    // This has to come before Add, because the WebP sink takes the quality for the whole file from
    // the first frame it gets.
    PrepareForOutput(frame, kFormatWebp, stampDrawn, options.nQuality);  // the quality only
    frame.SetFrameDelay(delay);
    if (!sink->Add(std::move(frame))) {
      result.failure = FileFailure::FrameLoad;
      return result;
    }
    ++result.framesDone;
  }
  // Checked after the loop, so framesDone counts the frames that followed the failed transform as
  // well.
  if (failed) {
    result.failure = FileFailure::Transform;
    return result;
  }
  CxMemFile out;
  if (!sink->Finish(out)) {
    result.failure = FileFailure::Encode;
    return result;
  }
  result.bytes = out.TakeBuffer();
  return result;
}

AnimationResult ConvertAnimationFile(const std::string& sourcePath, uint32_t sourceType,
                                     uint32_t outputType, const ConversionOptions& options,
                                     int32_t frameCount) {
  // This pair has to be caught first: ConvertThroughFrames would accept it too, but would compose
  // whole frames and give each its own colour map.
  if (sourceType == kFormatGif && outputType == kFormatGif)
    return ConvertAnimatedGif(sourcePath, options, frameCount);
  return ConvertThroughFrames(sourcePath, sourceType, outputType, options, frameCount);
}
