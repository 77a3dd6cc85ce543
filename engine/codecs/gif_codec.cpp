#include "codecs/gif_codec.h"

#include <cstring>
#include <string>
#include <vector>

#include "codecs/gif_reader.h"
#include "codecs/gif_writer.h"

bool SniffGif(const uint8_t* head, size_t size) {
  return size >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0);
}

bool DecodeGif(CxFile& in, CxImage& image, const DecodeRequest& request) {
  GifFileFacts facts;
  std::string error;
  if (!ReadGif(in, request.frame, &image, facts, error)) {
    image.SetLastError(error);
    return false;
  }
  return true;
}

bool EncodeGif(CxFile& out, const CxImage& image) {
  // 24-bit images are quantised by the caller first.
  if (!image.IsValid() || image.GetBpp() > 8) return false;
  GifFrameData frame;
  UsePaletteImage(image, frame);
  UseFrameTiming(image, -1, frame);
  frame.writeControl = frame.transIndex >= 0 || frame.delay > 0 || frame.disposal > 0;
  if (image.GetWidth() > 0xFFFF || image.GetHeight() > 0xFFFF) return false;
  GifStreamData stream;
  stream.screenWidth = static_cast<uint16_t>(image.GetWidth());
  stream.screenHeight = static_cast<uint16_t>(image.GetHeight());
  stream.globalTable = frame.table;
  std::string error;
  return WriteGif(out, stream, {frame}, error);
}

bool ProbeGif(CxFile& in, ImageHeader& header) {
  GifFileFacts facts;
  std::string error;
  if (!ReadGif(in, 0, nullptr, facts, error)) return false;
  header.width = facts.screenWidth;
  header.height = facts.screenHeight;
  header.bpp = facts.frameBpp;
  header.numFrames = facts.numFrames;
  return true;
}
