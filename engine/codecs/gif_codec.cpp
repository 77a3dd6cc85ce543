// The GIF codec's signature test and header probe. Decoding is in
// gif_reader.cpp, encoding in gif_writer.cpp.
#include "codecs/gif_codec.h"

#include <cstring>
#include <string>

#include "codecs/gif_reader.h"

bool SniffGif(const uint8_t* head, size_t size) {
  return size >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0);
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
