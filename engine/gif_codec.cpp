/*
 * Refuses each request with false; decoding also leaves an error text on the image.
 */
#include "gif_codec.h"

bool SniffGif(const uint8_t*, size_t) { return false; }
bool DecodeGif(CxFile&, CxImage& image, const DecodeRequest&) {
  image.SetLastError("Gif: not available");
  return false;
}
bool EncodeGif(CxFile&, const CxImage&) { return false; }
bool ProbeGif(CxFile&, ImageHeader&) { return false; }
